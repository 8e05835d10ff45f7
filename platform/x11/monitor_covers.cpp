/*
 * Finds the monitors not already inside the primary area and lays a black window over each.
 * OtherMonitorAreas supplies the rectangles, and MonitorCovers owns the windows made from them. It
 * also remembers the display, which must stay open until Destroy has run.
 */
#include "platform/x11/monitor_covers.h"

#include <X11/extensions/Xrandr.h>

namespace vorlash {

namespace {

// Equal edges count as inside, so a monitor that mirrors the primary gets no cover.
bool Inside(const ScreenArea& inner, const ScreenArea& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

}  // namespace

std::vector<ScreenArea> OtherMonitorAreas(Display* display, int screen, const ScreenArea& primary) {
  std::vector<ScreenArea> areas;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  // Version 1.5 becomes 105; XRRGetMonitors needs at least that.
  if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
      !XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 105) {
    return areas;
  }
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, RootWindow(display, screen), True, &count);
  if (monitors == nullptr) return areas;
  for (int i = 0; i < count; ++i) {
    const ScreenArea area{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
    if (area.width <= 0 || area.height <= 0 || Inside(area, primary)) continue;
    areas.push_back(area);
  }
  XRRFreeMonitors(monitors);
  return areas;
}

void MonitorCovers::Create(Display* display, int screen, const std::vector<ScreenArea>& areas,
                           Cursor cursor) {
  // A repeated call first removes the old covers, on the display they were made on.
  Destroy();
  display_ = display;
  for (const ScreenArea& area : areas) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.border_pixel = 0;
    // Keeps the window manager from placing or framing the cover.
    attributes.override_redirect = True;
    attributes.cursor = cursor;
    const Window window = XCreateWindow(
        display, RootWindow(display, screen), area.x, area.y, static_cast<unsigned>(area.width),
        static_cast<unsigned>(area.height), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWBackPixel | CWBorderPixel | CWOverrideRedirect | (cursor != None ? CWCursor : 0),
        &attributes);
    XStoreName(display, window, "SaverCover");
    XMapRaised(display, window);
    windows_.push_back(window);
  }
  XFlush(display);
}

void MonitorCovers::Destroy() {
  // A null display means there is nothing to remove, so a second call, or the destructor after
  // one, does nothing.
  if (display_ == nullptr) return;
  for (Window window : windows_) XDestroyWindow(display_, window);
  windows_.clear();
  XFlush(display_);
  display_ = nullptr;
}

}  // namespace vorlash
