#include "platform/x11/event_translation.h"

#include <X11/keysym.h>

namespace vorlash {
namespace {

// Client coordinates packed as Windows packs them in mouse messages.
intptr_t PackPoint(int x, int y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                               static_cast<uint32_t>(x & 0xFFFF));
}

Message Make(Window window, MessageKind kind, uintptr_t wParam, intptr_t lParam, int type) {
  return Message{static_cast<WindowHandle>(window), kind, wParam, lParam,
                 static_cast<uint32_t>(type)};
}

bool IsAltKey(KeySym keysym) {
  return keysym == XK_Alt_L || keysym == XK_Alt_R || keysym == XK_Meta_L || keysym == XK_Meta_R;
}

int TranslateKey(const XKeyEvent& key, KeySym keysym, Message out[2]) {
  const bool altHeld = (key.state & Mod1Mask) != 0;
  if (altHeld && keysym == XK_F4) {
    out[0] = Make(key.window, MessageKind::SysCommand, kScClose, 0, key.type);
    return 1;
  }
  // Keys with Alt, Alt itself and F10 arrive as system keys, which the
  // saver does not watch.
  if (altHeld || IsAltKey(keysym) || keysym == XK_F10) {
    out[0] = Make(key.window, MessageKind::Other, keysym, 0, key.type);
    return 1;
  }
  out[0] = Make(key.window, MessageKind::KeyDown, keysym, 0, key.type);
  return 1;
}

int TranslateButton(const XButtonEvent& button, Message out[2]) {
  MessageKind kind = MessageKind::Other;  // wheel (4 to 7) and side buttons
  switch (button.button) {
    case Button1: kind = MessageKind::LeftButtonDown; break;
    case Button2: kind = MessageKind::MiddleButtonDown; break;
    case Button3: kind = MessageKind::RightButtonDown; break;
    default: break;
  }
  out[0] = Make(button.window, kind, 0, PackPoint(button.x, button.y), button.type);
  return 1;
}

int TranslateFocus(const XFocusChangeEvent& focus, Message out[2]) {
  // Grabs move the focus only for their duration, and pointer-root focus
  // follows the pointer; neither is a change of activation.
  if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab) return 0;
  if (focus.detail == NotifyInferior || focus.detail == NotifyPointer ||
      focus.detail == NotifyPointerRoot || focus.detail == NotifyDetailNone) {
    return 0;
  }
  out[0] = Make(focus.window, MessageKind::Activate, focus.type == FocusIn ? 1 : 0, 0, focus.type);
  return 1;
}

}  // namespace

int TranslateEvent(const XEvent& event, Window saverWindow, KeySym keysym,
                   const TranslationAtoms& atoms, Message out[2]) {
  if (saverWindow == 0 || event.xany.window != saverWindow) return 0;
  switch (event.type) {
    case KeyPress:
      return TranslateKey(event.xkey, keysym, out);
    case ButtonPress:
      return TranslateButton(event.xbutton, out);
    case MotionNotify:
      // The host reads the position itself; the cursor shape comes first,
      // as with every mouse move on Windows.
      out[0] = Make(saverWindow, MessageKind::SetCursor, saverWindow, 0, event.type);
      out[1] = Make(saverWindow, MessageKind::MouseMove, 0,
                    PackPoint(event.xmotion.x, event.xmotion.y), event.type);
      return 2;
    case FocusIn:
    case FocusOut:
      return TranslateFocus(event.xfocus, out);
    case ClientMessage:
      if (event.xclient.message_type == atoms.wmProtocols && event.xclient.format == 32 &&
          static_cast<Atom>(event.xclient.data.l[0]) == atoms.wmDeleteWindow) {
        out[0] = Make(saverWindow, MessageKind::SysCommand, kScClose, 0, event.type);
        return 1;
      }
      return 0;
    case DestroyNotify:
      // With StructureNotify on the window itself, event and window agree;
      // the window's own destruction is the only one that counts.
      if (event.xdestroywindow.window != saverWindow) return 0;
      out[0] = Make(saverWindow, MessageKind::Destroy, 0, 0, event.type);
      return 1;
    default:
      return 0;
  }
}

}  // namespace vorlash
