# Cross-building for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix: the -posix compilers have std::thread).
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake
#
# The dependencies (SDL2, SDL2_mixer, libpng, libjpeg, LZO, GoogleTest) are
# static libraries in a private prefix, TAMBLIX_WINDOWS_PREFIX (default:
# build-windows/deps/prefix of this source tree, where tools/windows builds
# them); zlib comes from Debian's libz-mingw-w64-dev in the MinGW sysroot.
# Programs run on the build machine under Wine through tools/wine-run (the
# tests, try_run).
#
# Everything is linked statically (-static): the .exe files need no MinGW
# DLL (libgcc, libstdc++, winpthread), only the system's own.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAMBLIX_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAMBLIX_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAMBLIX_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TAMBLIX_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${TAMBLIX_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TAMBLIX_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# The toolchain's own directory names the source tree; the prefix can be
# moved with -DTAMBLIX_WINDOWS_PREFIX=... (try_compile projects inherit it).
get_filename_component(_tamblix_source_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(TAMBLIX_WINDOWS_PREFIX "${_tamblix_source_root}/build-windows/deps/prefix"
  CACHE PATH "Prefix of the Windows dependencies (static libraries)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAMBLIX_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${TAMBLIX_MINGW_TRIPLET} "${TAMBLIX_WINDOWS_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${TAMBLIX_WINDOWS_PREFIX}")
# Host programs (pkg-config, python, lame) from the host; libraries, headers
# and CMake packages only from the sysroot and the prefix.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The prefix's include folder is searched like the sysroot's: .pc files that
# name a subfolder (lzo2: -I.../include/lzo) leave the parent to the default
# path, as on a Linux system.
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES "${TAMBLIX_WINDOWS_PREFIX}/include")
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES "${TAMBLIX_WINDOWS_PREFIX}/include")

# pkg-config sees the prefix's .pc files and nothing of the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${TAMBLIX_WINDOWS_PREFIX}/lib/pkgconfig:${TAMBLIX_WINDOWS_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# No MinGW runtime DLLs: libgcc, libstdc++ and winpthread linked in. A DLL
# exports only its own objects, not what it took from static libraries
# (libgcc's unwinder exported from the engine's DLL would clash with the
# program's own copy).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,ALL")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,ALL")

set(CMAKE_CROSSCOMPILING_EMULATOR "${_tamblix_source_root}/tools/wine-run")
