# The Windows build (cross-built with cmake/toolchain-mingw-w64.cmake): every
# dependency is a static library from the private prefix, so the programs
# need no DLL besides the system's own. Included by the top-level
# CMakeLists.txt before the dependencies are looked for.

# Static archives only: the MinGW sysroot also holds import libraries
# (libz.dll.a), which would make a program need the DLL.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# tamblix_pkg_link_static(<prefix>)
#
# Makes PkgConfig::<prefix> (from pkg_check_modules(<prefix> IMPORTED_TARGET
# ...)) link the static way: the .pc file's Libs.private too (SDL2's system
# libraries: winmm, imm32, setupapi, version, ...). SDL's own main (SDL2main,
# libmingw32's WinMain and -mwindows) is left out: the programs have a main
# of their own and are console programs, so their log reaches the console.
function(tamblix_pkg_link_static prefix)
  set(libs)
  foreach(lib IN LISTS ${prefix}_STATIC_LIBRARIES)
    if(NOT lib MATCHES "^(SDL2main|mingw32)$")
      list(APPEND libs ${lib})
    endif()
  endforeach()
  set(options)
  foreach(flag IN LISTS ${prefix}_STATIC_LDFLAGS_OTHER)
    if(NOT flag MATCHES "^-mwindows$")
      list(APPEND options ${flag})
    endif()
  endforeach()
  # SDL's Cflags rename main to SDL_main for SDL2main; SDL_MAIN_HANDLED keeps
  # main (SDL_main.h would rename it too) in every file that includes SDL.
  get_target_property(compile_options PkgConfig::${prefix} INTERFACE_COMPILE_OPTIONS)
  set(kept_options)
  set(definitions)
  foreach(flag IN LISTS compile_options)
    if(flag STREQUAL "-Dmain=SDL_main")
      list(APPEND definitions SDL_MAIN_HANDLED)
    elseif(flag)
      list(APPEND kept_options ${flag})
    endif()
  endforeach()
  set_target_properties(PkgConfig::${prefix} PROPERTIES
    INTERFACE_LINK_LIBRARIES "${libs}"
    INTERFACE_LINK_DIRECTORIES "${${prefix}_STATIC_LIBRARY_DIRS}"
    INTERFACE_LINK_OPTIONS "${options}"
    INTERFACE_COMPILE_OPTIONS "${kept_options}")
  if(definitions)
    set_property(TARGET PkgConfig::${prefix} APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS ${definitions})
  endif()
endfunction()

# Cross-built tests list their cases when ctest runs them (under the
# emulator), not while the build links them: the build needs no Wine.
if(CMAKE_CROSSCOMPILING)
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
