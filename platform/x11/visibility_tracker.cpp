#include "platform/x11/visibility_tracker.h"

#include "platform/x11/x11_errors.h"

#include <algorithm>
#include <utility>

namespace vorlash {

void VisibilityTracker::Start(Window window, std::vector<Window> ancestors) {
  window_ = window;
  ancestors_ = std::move(ancestors);
  viewable_ = true;
  reported_ = true;
  // The VisibilityNotify that comes with becoming viewable says better.
  fullyObscured_ = false;
}

void VisibilityTracker::Stop() {
  window_ = 0;
  ancestors_.clear();
}

bool VisibilityTracker::Watched(Window window) const {
  return window != 0 && (window == window_ ||
                         std::find(ancestors_.begin(), ancestors_.end(), window) != ancestors_.end());
}

VisibilityTracker::Outcome VisibilityTracker::Observe(const XEvent& event) {
  if (window_ == 0) return Outcome::Other;
  switch (event.type) {
    case VisibilityNotify:
      if (event.xvisibility.window == window_) {
        // Sent only while the window is viewable.
        viewable_ = true;
        fullyObscured_ = event.xvisibility.state == VisibilityFullyObscured;
      }
      return Outcome::Other;
    case UnmapNotify:
      if (Watched(event.xunmap.window)) viewable_ = false;
      return Outcome::Other;
    case ReparentNotify:
      // Mapping again after the move, if it does, brings a VisibilityNotify.
      return Watched(event.xreparent.window) ? Outcome::AncestorsMoved : Outcome::Other;
    default:
      return Outcome::Other;
  }
}

std::optional<bool> VisibilityTracker::TakeChange() {
  const bool visible = Visible();
  if (visible == reported_) return std::nullopt;
  reported_ = visible;
  return visible;
}

namespace {

// What this client has asked the server to send it of the window.
long EventsAskedOf(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) ? attributes.your_event_mask : 0;
}

}  // namespace

std::vector<Window> WatchAncestors(Display* display, Window parent,
                                   const std::vector<Window>& previous) {
  std::vector<Window> chain;
  XErrorTrap trap(display);
  for (Window window = parent; window != 0;) {
    // Watched before its parent is asked for, so that a move in between is
    // reported. Added to what this client already asks of the window (the
    // keys of the saver's own top-level, say), not in place of it.
    XSelectInput(display, window, EventsAskedOf(display, window) | StructureNotifyMask);
    Window root = 0, above = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &above, &children, &count)) break;
    if (children != nullptr) XFree(children);
    chain.push_back(window);
    if (above == root) break;  // the root is always mapped
    window = above;
  }
  for (Window old : previous) {
    if (std::find(chain.begin(), chain.end(), old) == chain.end()) {
      XSelectInput(display, old, EventsAskedOf(display, old) & ~StructureNotifyMask);
    }
  }
  trap.Failed();
  return chain;
}

}  // namespace vorlash
