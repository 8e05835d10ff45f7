# 64-bit Windows with MinGW-w64 (x86_64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VORLASH_MINGW_TRIPLE x86_64-w64-mingw32)
set(VORLASH_WIN_DEPS_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
