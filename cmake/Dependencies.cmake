# Third-party libraries. On Linux they come from the system; the Windows
# presets point at static MinGW builds made by scripts/build-win-deps.
if(WIN32)
  # Filled in by the Windows toolchain files.
  find_package(JPEG REQUIRED)
else()
  find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
  find_package(JPEG REQUIRED)
  find_package(X11 REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  find_library(GLU_STATIC_LIBRARY NAMES libGLU.a)
  find_library(GLU_LIBRARY NAMES GLU)
  find_library(OSMESA_LIBRARY NAMES OSMesa)
endif()
