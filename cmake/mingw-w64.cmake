# CMake toolchain file: Debian 12 host -> 64-bit Windows with Debian's mingw-w64 (POSIX thread model).
# The Windows libraries (Qt, libzip, Exiv2, ...) come from a sysroot unpacked by scripts/build-windows;
# its folder is ZUMOREKA_WINDOWS_SYSROOT (cache variable, or the environment variable of that name).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_zw_target x86_64-w64-mingw32)
set(CMAKE_C_COMPILER /usr/bin/${_zw_target}-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/${_zw_target}-g++-posix)
set(CMAKE_RC_COMPILER /usr/bin/${_zw_target}-windres)
set(CMAKE_AR /usr/bin/${_zw_target}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${_zw_target}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT ZUMOREKA_WINDOWS_SYSROOT AND DEFINED ENV{ZUMOREKA_WINDOWS_SYSROOT})
  set(ZUMOREKA_WINDOWS_SYSROOT "$ENV{ZUMOREKA_WINDOWS_SYSROOT}")
endif()
# try_compile projects read this file again: hand the folder on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZUMOREKA_WINDOWS_SYSROOT)

# Cross libraries: the mingw-w64 runtime and the sysroot; never the host's /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${_zw_target})
if(ZUMOREKA_WINDOWS_SYSROOT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ZUMOREKA_WINDOWS_SYSROOT})
  # pkg-config sees only the sysroot's .pc files (they are relocatable).
  set(ENV{PKG_CONFIG_LIBDIR} ${ZUMOREKA_WINDOWS_SYSROOT}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
