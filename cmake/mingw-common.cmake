# Shared by the two MinGW-w64 toolchain files: cross compilers, the target's
# own root for find_*, and the static libjpeg made by scripts/build-win-deps.
# Expects VORLASH_MINGW_TRIPLE and VORLASH_WIN_DEPS_ARCH to be set.
set(CMAKE_SYSTEM_NAME Windows)

# The win32 thread model: its runtime threads through the Windows API alone,
# so nothing pulls in winpthreads and the Vista-only functions it imports
# (the i686 .scr has to load on Windows 98).
set(CMAKE_C_COMPILER ${VORLASH_MINGW_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${VORLASH_MINGW_TRIPLE}-g++-win32)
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

# GL and GDI calls as plain calls instead of dllimport ones. The GL DLLs are
# delay-imported (cmake/DelayImports.cmake), and the i686 linker drops the
# stub of a delay-imported function that is only reached through its import
# slot, leaving the slot empty; a plain call keeps the stub.
string(APPEND CMAKE_C_FLAGS_INIT " -D_GDI32_")
string(APPEND CMAKE_CXX_FLAGS_INIT " -D_GDI32_")
