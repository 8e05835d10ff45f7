// Xlib for this folder. X.h defines CursorShape (a class of XQueryBestSize,
// unused here) as a macro, which would clash with the host's CursorShape.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#undef CursorShape
