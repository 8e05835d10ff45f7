// X events of the saver's window as the host's neutral events.
#pragma once

#include <optional>

#include "platform/x11/xlib.h"

#include "platform/platform.h"

namespace vorlash {

struct TranslationAtoms {
  Atom wmProtocols;
  Atom wmDeleteWindow;
};

// keysym is the event's unshifted key symbol and counts for KeyPress only,
// so that no display is needed here. Events of other windows are none.
// keyboardGrabbed: the saver holds its own keyboard grab, so the keys come
// to it wherever the focus goes meanwhile.
std::optional<Event> TranslateEvent(const XEvent& event, Window saverWindow, KeySym keysym,
                                    const TranslationAtoms& atoms, bool keyboardGrabbed = false);

}  // namespace vorlash
