# Shared by the two MinGW-w64 toolchain files: cross compilers, the target's
# own root for find_*, and the static libjpeg made by scripts/build-win-deps.
# Expects VORLASH_MINGW_TRIPLE and VORLASH_WIN_DEPS_ARCH to be set.
set(CMAKE_SYSTEM_NAME Windows)

# The POSIX thread model: its C++ library has std::mutex and friends, which
# GoogleTest needs; winpthreads is linked statically with the rest.
set(CMAKE_C_COMPILER ${VORLASH_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORLASH_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VORLASH_MINGW_TRIPLE}-windres)

# The deps folder can be moved with VORLASH_WIN_DEPS (cache or environment).
if(NOT VORLASH_WIN_DEPS AND DEFINED ENV{VORLASH_WIN_DEPS})
  set(VORLASH_WIN_DEPS $ENV{VORLASH_WIN_DEPS})
endif()
if(NOT VORLASH_WIN_DEPS)
  set(VORLASH_WIN_DEPS "${CMAKE_SOURCE_DIR}/build/win-deps")
endif()
set(VORLASH_WIN_DEPS_PREFIX "${VORLASH_WIN_DEPS}/${VORLASH_WIN_DEPS_ARCH}")

set(CMAKE_FIND_ROOT_PATH /usr/${VORLASH_MINGW_TRIPLE} ${VORLASH_WIN_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# try_compile projects see the same folders.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORLASH_WIN_DEPS)

# libjpeg-turbo, static, with the 6b interface.
if(NOT EXISTS "${VORLASH_WIN_DEPS_PREFIX}/lib/libjpeg.a")
  message(FATAL_ERROR "No static libjpeg in ${VORLASH_WIN_DEPS_PREFIX}: run scripts/build-win-deps")
endif()
set(JPEG_INCLUDE_DIR "${VORLASH_WIN_DEPS_PREFIX}/include" CACHE PATH "libjpeg headers")
set(JPEG_LIBRARY "${VORLASH_WIN_DEPS_PREFIX}/lib/libjpeg.a" CACHE FILEPATH "static libjpeg")
