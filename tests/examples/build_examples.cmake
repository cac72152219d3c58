# Installs the engine into a scratch prefix and builds the examples against
# it, as an author of another project would (the fixture of the example
# tests). Arguments: BUILD_DIR, SOURCE_DIR, WORK_DIR, SANITIZE, LAUNCHER (the
# compiler launcher of the engine's build, if any).
file(REMOVE_RECURSE ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installing the engine failed (${rc}):\n${out}")
endif()

set(flags)
if(LAUNCHER)
  list(APPEND flags "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}")
endif()
if(SANITIZE)
  # A sanitizer build's library needs the sanitizer runtime in the program,
  # and a leak-checking one keeps the GL driver loaded to the end, as every
  # program of the engine's own build does.
  list(APPEND flags "-DCMAKE_CXX_FLAGS=-fsanitize=${SANITIZE}" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=${SANITIZE}")
  if(SANITIZE MATCHES "address|leak")
    list(APPEND flags "-DCMAKE_PROJECT_TamblixExamples_INCLUDE=${CMAKE_CURRENT_LIST_DIR}/keep_gl_driver.cmake"
      "-DTAMBLIX_KEEP_GL_DRIVER_SOURCE=${SOURCE_DIR}/tools/sanitizer/keep_gl_driver.cpp")
  endif()
endif()
# A fresh build folder: a cache from another prefix would keep the old paths.
file(REMOVE_RECURSE ${WORK_DIR}/build)
# The examples as the package installs them, not the source tree's.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/prefix/share/tamblix/examples -B ${WORK_DIR}/build
    -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix -DCMAKE_BUILD_TYPE=RelWithDebInfo ${flags}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the examples against the installed engine failed:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build -j2
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the examples against the installed engine failed:\n${out}")
endif()
