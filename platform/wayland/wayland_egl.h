// EGL on the compositor's display: the saver draws desktop OpenGL into a
// wl_egl_window through it.
#pragma once

#include <string>
#include <vector>

struct wl_display;

namespace vorlash {

// EGL's display for the compositor, initialised and able to draw with
// desktop OpenGL; null with the reason in *why. Give it back with
// CloseEglDisplay (egl_display.h).
void* OpenWaylandEgl(wl_display* display, std::string* why);

// The config the saver's window draws with (RankWaylandEglConfigs), or
// null.
void* ChooseWaylandEglConfig(void* eglDisplay);

// What the rule reads of one config.
struct WaylandEglConfigFacts {
  int surfaceType = 0;      // EGL_SURFACE_TYPE
  int renderableType = 0;   // EGL_RENDERABLE_TYPE
  int colorBufferType = 0;  // EGL_COLOR_BUFFER_TYPE
  int red = 0, green = 0, blue = 0, alpha = 0;
  int depth = 0, stencil = 0;
};

// The index of the window config for desktop OpenGL with 8 bits of red,
// green and blue and no alpha, with the fewest depth and stencil bits; -1
// when there is none. No alpha: a compositor blends a buffer's alpha with
// what lies below it, and the desktop would show through the picture.
int RankWaylandEglConfigs(const std::vector<WaylandEglConfigFacts>& configs);

// The last EGL error as its name, for a message's cause.
std::string EglErrorName();

}  // namespace vorlash
