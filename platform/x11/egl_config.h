// EGL beside GLX for the saver's context. Through EGL, Mesa starts without
// fetching and matching every one of the server's GLX configurations, which
// brings the first frame tens of milliseconds sooner. GLX stays for where
// EGL has no driver or refuses a step.
#pragma once

#include <vector>

#include "platform/linux/egl_display.h"
#include "platform/linux/egl_words.h"
#include "platform/x11/xlib.h"

namespace vorlash {

// EGL's display for `screen` of `display`, initialised and able to draw
// with desktop OpenGL; null where EGL has no driver for it. Give it back
// with CloseEglDisplay.
void* OpenEglDisplay(Display* display, int screen);

// The window config for desktop OpenGL whose X visual the visual rule
// (glx_visual.h) ranks first, with that visual; free it with XFree. Null
// when no config fits; then *config is untouched.
XVisualInfo* ChooseEglSaverConfig(void* eglDisplay, Display* display, int screen,
                                  VisualID preferred, void** config);

// What the rule reads of one EGL config (the values of its EGL_SURFACE_TYPE,
// EGL_RENDERABLE_TYPE, EGL_COLOR_BUFFER_TYPE, EGL_LEVEL, EGL_NATIVE_VISUAL_ID,
// EGL_DEPTH_SIZE and EGL_STENCIL_SIZE).
struct EglConfigFacts {
  int surfaceType = 0;
  int renderableType = 0;
  int colorBufferType = 0;
  int level = 0;
  VisualID visual = 0;
  int depthSize = 0;
  int stencilSize = 0;
};

// The index of the config the visual rule ranks first among those that
// draw desktop OpenGL into a window of a TrueColor or DirectColor visual
// of `visuals` (a window surface is double-buffered; EGL has no
// accumulation or auxiliary buffers); -1 when none can.
int RankEglConfigs(const std::vector<EglConfigFacts>& configs, const XVisualInfo* visuals,
                   int visualCount, VisualID preferred);

}  // namespace vorlash
