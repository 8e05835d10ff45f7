// EGL beside GLX for the saver's context. Through EGL, Mesa starts without
// fetching and matching every one of the server's GLX configurations, which
// brings the first frame tens of milliseconds sooner, and its buffer swap
// costs less CPU where the picture goes to a graphics card. GLX stays for
// where EGL has no driver or refuses a step.
#pragma once

#include "platform/x11/xlib.h"

namespace vorlash {

// EGL's display for `screen` of `display`, initialised and able to draw
// with desktop OpenGL; null where EGL has no driver for it. Give it back
// with CloseEglDisplay.
void* OpenEglDisplay(Display* display, int screen);
void CloseEglDisplay(void* eglDisplay);

// The window config for desktop OpenGL whose X visual the visual rule
// (glx_visual.h) ranks first, with that visual; free it with XFree. Null
// when no config fits; then *config is untouched.
XVisualInfo* ChooseEglSaverConfig(void* eglDisplay, Display* display, int screen,
                                  VisualID preferred, void** config);

}  // namespace vorlash
