/*
 * Finds the rectangle of the primary monitor on one X screen. PrimaryScreenArea asks the RandR
 * monitor list first, then the primary output's CRTC, and falls back to the whole screen. A find
 * counts only after it is clipped, so the answer always lies within the screen. The RandR version
 * decides which requests are sent.
 */
#include "platform/x11/primary_output.h"

#include <algorithm>

#include <X11/extensions/Xrandr.h>

namespace vorlash {
namespace {

// Writes `*area` only when it finds a primary monitor with a real size; the list may well have no
// primary.
bool FromMonitors(Display* display, Window root, ScreenArea* area) {
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
  if (monitors == nullptr) return false;
  bool found = false;
  for (int i = 0; i < count && !found; ++i) {
    if (monitors[i].primary && monitors[i].width > 0 && monitors[i].height > 0) {
      *area = ScreenArea{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
      found = true;
    }
  }
  XRRFreeMonitors(monitors);
  return found;
}

bool FromPrimaryOutput(Display* display, Window root, ScreenArea* area) {
  const RROutput primary = XRRGetOutputPrimary(display, root);
  if (primary == None) return false;
  // The Current form answers from what the server already knows, without probing the outputs
  // again, which can be slow.
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (resources == nullptr) return false;
  bool found = false;
  XRROutputInfo* output = XRRGetOutputInfo(display, resources, primary);
  // An output without a CRTC shows no picture and so has no area.
  if (output != nullptr && output->crtc != None) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc);
    if (crtc != nullptr && crtc->width > 0 && crtc->height > 0) {
      *area = ScreenArea{crtc->x, crtc->y, static_cast<int>(crtc->width),
                         static_cast<int>(crtc->height)};
      found = true;
    }
    if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
  }
  if (output != nullptr) XRRFreeOutputInfo(output);
  XRRFreeScreenResources(resources);
  return found;
}

// RandR takes monitors anywhere, even off the X screen. A primary monitor
// partly off it is drawn where the two overlap; one wholly off it would
// leave nothing to draw on, and counts as none.
bool ClipToScreen(const ScreenArea& screen, ScreenArea* area) {
  const long left = std::max<long>(area->x, screen.x);
  const long top = std::max<long>(area->y, screen.y);
  const long right = std::min<long>(static_cast<long>(area->x) + area->width,
                                    static_cast<long>(screen.x) + screen.width);
  const long bottom = std::min<long>(static_cast<long>(area->y) + area->height,
                                     static_cast<long>(screen.y) + screen.height);
  // On a 1920 wide screen, a monitor at x 1800 and 1280 wide keeps 1800 to 1920, a width of 120.
  // One at x 1920 gives right equal to left and is refused.
  if (right <= left || bottom <= top) return false;
  *area = ScreenArea{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                     static_cast<int>(bottom - top)};
  return true;
}

}  // namespace

ScreenArea PrimaryScreenArea(Display* display, int screen) {
  const Window root = RootWindow(display, screen);
  ScreenArea area{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
      !XRRQueryVersion(display, &major, &minor)) {
    return area;
  }
  const int version = major * 100 + minor;
  const ScreenArea whole = area;
  ScreenArea primary = whole;
  // A primary monitor wholly off the screen fails the clip, and the older request below still gets
  // its turn.
  if (version >= 105 && FromMonitors(display, root, &primary) && ClipToScreen(whole, &primary)) {
    return primary;
  }
  primary = whole;
  // XRRGetOutputPrimary needs RandR 1.3, which is 103 here.
  if (version >= 103 && FromPrimaryOutput(display, root, &primary) &&
      ClipToScreen(whole, &primary)) {
    return primary;
  }
  return whole;
}

}  // namespace vorlash
