# 32-bit Windows with MinGW-w64 (i686).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VORLASH_MINGW_TRIPLE i686-w64-mingw32)
set(VORLASH_WIN_DEPS_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
