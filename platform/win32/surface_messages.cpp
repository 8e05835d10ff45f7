#include "platform/win32/surface_messages.h"

namespace vorlash::win32 {

namespace {

SurfaceMessage WithEvent(Event event, bool callDefault = true) {
  SurfaceMessage out;
  out.event = event;
  out.callDefault = callDefault;
  return out;
}

Event Pressed(Button button) {
  Event event{EventKind::ButtonPressed};
  event.button = button;
  return event;
}

}  // namespace

SurfaceMessage TranslateSurfaceMessage(UINT message, WPARAM wParam, bool fullScreen) {
  switch (message) {
    case WM_KEYDOWN:
      return WithEvent(Event{EventKind::KeyPressed});
    case WM_SYSKEYDOWN: {
      // Alt combinations and F10; the default handling makes Alt+F4 the
      // system's close command.
      Event event{EventKind::KeyPressed};
      event.systemKey = true;
      return WithEvent(event);
    }
    case WM_LBUTTONDOWN:
      return WithEvent(Pressed(Button::Left));
    case WM_RBUTTONDOWN:
      return WithEvent(Pressed(Button::Right));
    case WM_MBUTTONDOWN:
      return WithEvent(Pressed(Button::Middle));
    case WM_MOUSEMOVE:
      return WithEvent(Event{EventKind::PointerMoved});
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
      // Only the low word says active or not; the rest is the minimized
      // flag or a thread id.
      if ((wParam & 0xFFFFu) == 0) return WithEvent(Event{EventKind::ActivationLost});
      return SurfaceMessage{};
    case WM_SYSCOMMAND:
      if (fullScreen && (wParam == SC_SCREENSAVE || wParam == SC_CLOSE)) {
        // Refused: no second saver, and no closing past the close path.
        Event event{EventKind::CloseRequested};
        event.systemCommand = true;
        return WithEvent(event, false);
      }
      return SurfaceMessage{};
    case WM_CLOSE:
      // The host decides; the default would destroy the window at once.
      return WithEvent(Event{EventKind::CloseRequested}, false);
    default:
      return SurfaceMessage{};
  }
}

}  // namespace vorlash::win32
