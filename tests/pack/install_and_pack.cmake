# Installs the engine into a scratch prefix, builds a program that packs its
# media with the installed tamblix_pack_media, and checks the result with the
# installed pack tool.
include(${CMAKE_CURRENT_LIST_DIR}/../common/install_scratch_prefix.cmake)
if(NOT EXISTS ${prefix}/bin/pack)
  message(FATAL_ERROR "the pack tool was not installed")
endif()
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
# The packing step ran the installed tool.
if(NOT out MATCHES "Packing the media onto mygame-packed")
  message(FATAL_ERROR "no packing step:\n${out}")
endif()
file(READ ${WORK_DIR}/build/CMakeFiles/mygame-packed.dir/build.make text)
string(FIND "${text}" "${prefix}/bin/pack" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the packing step does not run ${prefix}/bin/pack")
endif()

execute_process(COMMAND ${WORK_DIR}/build/mygame-packed
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "packed 2 files\n")
  message(FATAL_ERROR "the packed program failed (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${prefix}/bin/pack check ${WORK_DIR}/build/mygame-packed
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "ok       hello.txt\nok       level1.txt\n2 entries unpack to their recorded sizes\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "pack check (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${prefix}/bin/pack extract ${WORK_DIR}/build/mygame-packed ${WORK_DIR}/out
  RESULT_VARIABLE rc OUTPUT_QUIET)
foreach(f media/hello.txt level1.txt)
  get_filename_component(name ${f} NAME)
  if(f STREQUAL "level1.txt")
    file(READ ${WORK_DIR}/build/${f} want HEX)
  else()
    file(READ ${CONSUMER_DIR}/${f} want HEX)
  endif()
  file(READ ${WORK_DIR}/out/${name} got HEX)
  if(NOT want STREQUAL got)
    message(FATAL_ERROR "${f} does not come back as packed")
  endif()
endforeach()

# The one-file program, copied alone into an empty folder and run there
# (SDL's off-screen video driver, no display): it finds its media inside
# itself and needs no engine library.
set(alone ${WORK_DIR}/alone)
file(MAKE_DIRECTORY ${alone}/tmp)
file(COPY ${WORK_DIR}/build/onefile-packed DESTINATION ${alone})
execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
    TAMBLIX_NO_DIALOGS=1 TMPDIR=${alone}/tmp ${alone}/onefile-packed
  WORKING_DIRECTORY ${alone}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^hello from the archive; row ABABABABABABABAB\n")
  message(FATAL_ERROR "the one-file program failed (${rc}):\n${out}\n${err}")
endif()
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} -d ${alone}/onefile-packed OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT dyn MATCHES "NEEDED" OR dyn MATCHES "libtamblix|RUNPATH|RPATH")
  message(FATAL_ERROR "the one-file program needs more than system libraries (${rc}):\n${dyn}")
endif()
