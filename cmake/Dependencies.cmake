# Third-party libraries. On Linux they come from the system; the Windows
# presets point at static MinGW builds made by scripts/build-win-deps.
if(WIN32)
  # Filled in by the Windows toolchain files.
  find_package(JPEG REQUIRED)
else()
  find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
  find_package(JPEG REQUIRED)
  # The fuzzers need no window system (and their 32-bit build has none).
  if(NOT VORLASH_FUZZ)
    find_package(OpenGL REQUIRED COMPONENTS EGL)
    find_package(X11 REQUIRED COMPONENTS X11_xcb xcb)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  endif()
  find_library(GLU_LIBRARY NAMES GLU REQUIRED)
  find_library(GLU_STATIC_LIBRARY NAMES libGLU.a REQUIRED)
  # Only what draws without a window needs it; building the saver alone
  # (scripts/run) does not.
  if(VORLASH_BUILD_TESTS OR VORLASH_FUZZ OR VORLASH_BENCH)
    find_library(OSMESA_LIBRARY NAMES OSMesa REQUIRED)
  endif()
endif()

# vorlash::gl: OpenGL 1.1 and GLU, for every library that draws.
#   Linux: the system's GL (Mesa through GLX) and GLU.
#   Windows: opengl32 and glu32, delay-imported and loaded from the system
#   folder only (cmake/DelayImports.cmake, platform/win32/system_gl.cpp).
# A program that draws without a window (the GL tests, the fuzzer, the frame
# driver) sets its property VORLASH_GL to "osmesa" and gets OSMesa instead,
# with GLU linked statically so that nothing pulls libGL into it.
add_library(vorlash_gl INTERFACE)
add_library(vorlash::gl ALIAS vorlash_gl)
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/DelayImports.cmake)
  target_link_libraries(vorlash_gl INTERFACE ${VORLASH_GL_IMPORT_LIBRARIES})
else()
  set(_headless "$<STREQUAL:$<TARGET_PROPERTY:VORLASH_GL>,osmesa>")
  target_link_libraries(vorlash_gl INTERFACE
    "$<${_headless}:${GLU_STATIC_LIBRARY}>"
    "$<${_headless}:${OSMESA_LIBRARY}>"
    "$<$<NOT:${_headless}>:${GLU_LIBRARY}>"
    "$<$<NOT:${_headless}>:OpenGL::GL>")
endif()
