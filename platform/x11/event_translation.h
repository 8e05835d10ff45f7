// X events of the saver window as the host's window messages.
#pragma once

#include "platform/x11/xlib.h"

#include "platform/platform.h"

namespace vorlash {

struct TranslationAtoms {
  Atom wmProtocols;
  Atom wmDeleteWindow;
};

// Writes the messages that the event becomes into out (at most two, in
// order) and answers how many. keysym is the event's unshifted key symbol
// and counts for KeyPress only, so that no display is needed here.
int TranslateEvent(const XEvent& event, Window saverWindow, KeySym keysym,
                   const TranslationAtoms& atoms, Message out[2]);

}  // namespace vorlash
