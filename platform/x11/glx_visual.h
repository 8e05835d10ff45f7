// X fixes a window's visual when the window is made, so the saver picks
// its OpenGL visual then.
#pragma once

#include "platform/x11/xlib.h"

namespace vorlash {

// An RGBA, double-buffered main-plane visual of the screen, by the rule
// below: no alpha bits, then `preferred` (the parent's or the screen's own
// visual, which needs no conversion), then depth 24, then the fewest
// ancillary bits. Free it
// with XFree; null when the screen has none (or no GLX at all).
XVisualInfo* ChooseSaverVisual(Display* display, int screen, VisualID preferred);

// The rule's order for a capable visual, lowest first: one without alpha
// bits, then the preferred one, then depth 24, then TrueColor, then the
// fewest ancillary bits (depth, stencil, accumulation, auxiliary buffers),
// which the caller sums. Shared with the EGL configs (egl_config.h).
long SaverVisualPenalty(const XVisualInfo& visual, VisualID preferred, long ancillaryBits);

// Whether the pixel has bits beyond its colour channels (a depth-32 ARGB
// visual), which a compositor blends by.
bool VisualHasAlpha(const XVisualInfo& visual);

}  // namespace vorlash
