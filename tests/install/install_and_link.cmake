# Installs the engine into a scratch prefix and builds small programs against
# it with find_package(Tamblix), as another project would: on the shared and
# on the static library, with no C++ standard set by the project.
include(${CMAKE_CURRENT_LIST_DIR}/../common/install_scratch_prefix.cmake)
# A sanitizer build's library needs the sanitizer runtime in the program
# (and a leak-checking one keeps Mesa loaded in windowed programs).
set(consumer_flags)
if(SANITIZE)
  set(consumer_flags "-DCMAKE_CXX_FLAGS=-fsanitize=${SANITIZE}" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=${SANITIZE} ${KEEP_GL_OBJECT}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build
    -DCMAKE_PREFIX_PATH=${prefix} ${consumer_flags}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the consumer failed:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the consumer failed:\n${out}")
endif()

# The package's folders, and the sample media in them.
file(READ ${WORK_DIR}/build/package.txt package)
set(expected "media=${prefix}/share/tamblix/media\ndoc=${prefix}/share/doc/tamblix\n")
if(NOT package STREQUAL expected)
  message(FATAL_ERROR "the package names other folders:\n${package}\nexpected:\n${expected}")
endif()
foreach(f bkg.png hero.png light.bmp Valk640.png music.mp3 "Jump Hup High 1.wav")
  if(NOT EXISTS "${prefix}/share/tamblix/media/${f}")
    message(FATAL_ERROR "the sample media lack ${f}")
  endif()
endforeach()

# The reference site, when this build makes it.
if(DOCS AND NOT EXISTS ${prefix}/share/doc/tamblix/index.html)
  message(FATAL_ERROR "the reference site is not installed in ${prefix}/share/doc/tamblix")
endif()

find_program(READELF readelf REQUIRED)
set(expected "Level 3 of 40, lives 2.5\nrows 2, last HELLO\nrnd 74 94 17\n")
foreach(program consumer consumer_static)
  execute_process(COMMAND ${WORK_DIR}/build/${program}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${program} failed (${rc}):\n${out}\n${err}")
  endif()
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "unexpected output of ${program}:\n${out}")
  endif()
endforeach()
# The static programs need no engine library.
foreach(program consumer_static window_program_static)
  execute_process(COMMAND ${READELF} -d ${WORK_DIR}/build/${program} OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT dyn MATCHES "NEEDED")
    message(FATAL_ERROR "readelf -d ${program} (${rc}):\n${dyn}")
  endif()
  if(dyn MATCHES "libtamblix")
    message(FATAL_ERROR "${program} needs the engine's shared library:\n${dyn}")
  endif()
endforeach()

# Without the static library's dependencies (here: no pkg-config), a project
# on the shared library still configures, with a note; one that asks for the
# static component is refused, naming what is missing.
set(cases "shared only|0|-DSHARED_ONLY=ON" "static component|1|-DSHARED_ONLY=OFF")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" c "${c}")
  list(POP_FRONT c what fails)
  file(REMOVE_RECURSE ${WORK_DIR}/nodeps)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/nodeps
      -DCMAKE_PREFIX_PATH=${prefix} -DPKG_CONFIG_EXECUTABLE=/bin/false ${c}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " out "${out}")
  set(failed 0)
  if(NOT rc EQUAL 0)
    set(failed 1)
  endif()
  if(NOT failed EQUAL fails OR NOT out MATCHES "Tamblix::tamblix_static cannot link: not found: pkg-config")
    message(FATAL_ERROR "${what} without pkg-config: exit ${rc}:\n${out}")
  endif()
endforeach()
