// The ordinary top-level window of `--window`, as XScreenSaver's hacks open
// one: the size and place asked for, a title, the window manager's close
// offered. The saver then draws into it as a preview draws into its parent,
// so every rule stays the host's; this only makes the window and tells
// which of its events end the run.
#pragma once

#include "platform/linux/hack_options.h"
#include "platform/x11/xlib.h"

namespace vorlash {

// What the window is watched for: its size (the drawing follows it), keys
// (they reach it from the drawing window inside), the close.
constexpr long kOwnWindowEvents = StructureNotifyMask | KeyPressMask;

// A mapped top-level on `screen`, 600x480 unless the geometry says
// otherwise, each side at most `largestSide`; 0 when the server refuses it.
Window CreateOwnWindow(Display* display, int screen, const WindowGeometry& geometry,
                       int largestSide, Atom wmDeleteWindow);

// The window manager's close (WM_DELETE_WINDOW), or one of the keys
// XScreenSaver's hacks quit on in a window: q, Q, Esc, Ctrl+C.
bool EndsOwnWindow(XEvent* event, Atom wmProtocols, Atom wmDeleteWindow);

}  // namespace vorlash
