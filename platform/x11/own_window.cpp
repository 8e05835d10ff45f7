/*
 * Creates a top-level window of the requested size and position, describes it to the window
 * manager and maps it; EndsOwnWindow then tells which events mean its end. Both functions need the
 * same wmDeleteWindow atom, or the close message the window signed up for goes unrecognised.
 */
#include "platform/x11/own_window.h"

#include <unistd.h>

#include <algorithm>

#include <X11/Xatom.h>

#include "platform/x11/xlib.h"  // after every X header
#include "platform/x11/x11_errors.h"

namespace vorlash {

namespace {
constexpr int kDefaultWidth = 600;
constexpr int kDefaultHeight = 480;
}  // namespace

Window CreateOwnWindow(Display* display, int screen, const WindowGeometry& geometry,
                       int largestSide, Atom wmDeleteWindow) {
  // X refuses a window with a zero side, hence the lower bound of 1; largestSide must itself be at
  // least 1 for the clamp to be valid.
  const int width = std::clamp(geometry.hasSize ? geometry.width : kDefaultWidth, 1, largestSide);
  const int height =
      std::clamp(geometry.hasSize ? geometry.height : kDefaultHeight, 1, largestSide);
  int x = 0, y = 0;
  if (geometry.hasPosition) {
    // A "-" offset counts from the far edge of the screen to the far edge
    // of the window.
    x = geometry.xFromRight ? DisplayWidth(display, screen) - width - geometry.x : geometry.x;
    // On a screen 1080 high, a window 480 high with an offset of 10 from the bottom gets y = 1080
    // - 480 - 10 = 590.
    y = geometry.yFromBottom ? DisplayHeight(display, screen) - height - geometry.y : geometry.y;
  }

  XErrorTrap trap(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = kOwnWindowEvents;
  const Window window =
      XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixel | CWEventMask, &attributes);
  // Xlib picks the window id on the client side, so a nonzero id alone does not prove that the
  // server made the window.
  if (window == 0 || trap.Failed()) return 0;

  XStoreName(display, window, "Vorlash Saver");
  XSetIconName(display, window, "vorlash-saver");
  XClassHint classHint{};
  char resName[] = "vorlash-saver";
  char resClass[] = "Vorlash-saver";
  classHint.res_name = resName;
  classHint.res_class = resClass;
  XSetClassHint(display, window, &classHint);
  // What the user asked for, so that a window manager keeps to it.
  XSizeHints hints{};
  // Without a requested position neither position flag is set, which leaves the placement to the
  // window manager.
  hints.flags = (geometry.hasSize ? USSize : PSize) | (geometry.hasPosition ? USPosition : 0);
  hints.x = x;
  hints.y = y;
  hints.width = width;
  hints.height = height;
  XSetWMNormalHints(display, window, &hints);
  XWMHints wmHints{};
  wmHints.flags = InputHint | StateHint;
  wmHints.input = True;
  wmHints.initial_state = NormalState;
  XSetWMHints(display, window, &wmHints);
  Atom protocols[] = {wmDeleteWindow};
  XSetWMProtocols(display, window, protocols, 1);
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  // Xlib reads format 32 property data as an array of longs, even where a long has 64 bits, so the
  // pid must not be passed as an int.
  const unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(display, window, pidAtom, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  // Mapped last, because window managers read the hints and protocols when the window is mapped.
  XMapWindow(display, window);
  XFlush(display);
  // An error in any step since the creation gives up the whole window, so the caller gets either a
  // complete window or 0.
  if (trap.Failed()) {
    XDestroyWindow(display, window);
    return 0;
  }
  return window;
}

bool EndsOwnWindow(XEvent* event, Atom wmProtocols, Atom wmDeleteWindow) {
  if (event->type == ClientMessage) {
    return event->xclient.message_type == wmProtocols && event->xclient.format == 32 &&
           static_cast<Atom>(event->xclient.data.l[0]) == wmDeleteWindow;
  }
  if (event->type != KeyPress) return false;
  // As the keyboard map says, so that Ctrl+C reads as the character 3.
  char text[4] = {};
  KeySym keysym = NoSymbol;
  const int length = XLookupString(&event->xkey, text, sizeof text, &keysym, nullptr);
  // Keys that yield no text, such as Shift or the arrows, stop here.
  if (length != 1) return false;
  // 27 is Escape; both cases of the letter count, so Caps Lock makes no difference.
  return text[0] == 'q' || text[0] == 'Q' || text[0] == 3 || text[0] == 27;
}

}  // namespace vorlash
