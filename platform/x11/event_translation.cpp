#include "platform/x11/event_translation.h"

#include <X11/keysym.h>

namespace vorlash {
namespace {

Event SystemClose() {
  Event event{EventKind::CloseRequested};
  event.systemCommand = true;
  return event;
}

bool IsAltKey(KeySym keysym) {
  return keysym == XK_Alt_L || keysym == XK_Alt_R || keysym == XK_Meta_L || keysym == XK_Meta_R;
}

Event TranslateKey(const XKeyEvent& key, KeySym keysym) {
  const bool altHeld = (key.state & Mod1Mask) != 0;
  // Alt+F4 is the desktop's close command, as the window menu's Close.
  if (altHeld && keysym == XK_F4) return SystemClose();
  Event event{EventKind::KeyPressed};
  event.systemKey = altHeld || IsAltKey(keysym) || keysym == XK_F10;
  return event;
}

std::optional<Event> TranslateButton(const XButtonEvent& press) {
  Event event{EventKind::ButtonPressed};
  switch (press.button) {
    case Button1: event.button = Button::Left; return event;
    case Button2: event.button = Button::Middle; return event;
    case Button3: event.button = Button::Right; return event;
    default: return std::nullopt;  // the wheel (4 to 7) and side buttons
  }
}

std::optional<Event> TranslateFocusOut(const XFocusChangeEvent& focus, bool keyboardGrabbed) {
  // Grabs move the focus only for their duration, and pointer-root focus
  // follows the pointer; neither is a loss of activation.
  if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab) return std::nullopt;
  // While the saver's own grab holds the keyboard, focus that moves (as
  // XWayland's window manager moves it) takes no key from the saver.
  if (focus.mode == NotifyWhileGrabbed && keyboardGrabbed) return std::nullopt;
  if (focus.detail == NotifyInferior || focus.detail == NotifyPointer ||
      focus.detail == NotifyPointerRoot || focus.detail == NotifyDetailNone) {
    return std::nullopt;
  }
  return Event{EventKind::ActivationLost};
}

}  // namespace

std::optional<Event> TranslateEvent(const XEvent& event, Window saverWindow, KeySym keysym,
                                    const TranslationAtoms& atoms, bool keyboardGrabbed) {
  if (saverWindow == 0 || event.xany.window != saverWindow) return std::nullopt;
  switch (event.type) {
    case KeyPress:
      return TranslateKey(event.xkey, keysym);
    case ButtonPress:
      return TranslateButton(event.xbutton);
    case MotionNotify:
      return Event{EventKind::PointerMoved};
    case FocusOut:
      return TranslateFocusOut(event.xfocus, keyboardGrabbed);
    case ClientMessage:
      if (event.xclient.message_type == atoms.wmProtocols && event.xclient.format == 32 &&
          static_cast<Atom>(event.xclient.data.l[0]) == atoms.wmDeleteWindow) {
        return SystemClose();
      }
      return std::nullopt;
    case DestroyNotify:
      // With StructureNotify on the window itself, event and window agree;
      // the window's own destruction is the only one that counts.
      if (event.xdestroywindow.window != saverWindow) return std::nullopt;
      return Event{EventKind::SurfaceGone};
    default:
      return std::nullopt;
  }
}

}  // namespace vorlash
