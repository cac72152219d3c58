# Read by the examples' project in a leak-checking build of the example
# tests: links the engine's keep-the-GL-driver-loaded object into every
# example (see tools/sanitizer/keep_gl_driver.cpp for why).
add_library(tamblix_keep_gl_driver OBJECT ${TAMBLIX_KEEP_GL_DRIVER_SOURCE})
link_libraries(tamblix_keep_gl_driver ${CMAKE_DL_LIBS})
