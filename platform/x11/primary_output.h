// Where the primary screen lies on the X screen: the RandR primary
// monitor when the server names one, as far as it lies on the X screen, else
// the whole X screen.
#pragma once

#include "platform/x11/xlib.h"

namespace vorlash {

struct ScreenArea {
  int x, y, width, height;
};

ScreenArea PrimaryScreenArea(Display* display, int screen);

}  // namespace vorlash
