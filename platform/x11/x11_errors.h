// X errors never stop the saver: protocol errors are counted, never printed,
// and a lost connection ends the process quietly with exit code 0.
#pragma once

#include "platform/x11/xlib.h"

namespace vorlash {

// Installs the quiet handlers; again after anything (GDK) replaced them.
void InstallQuietXHandlers();

// Counts the protocol errors of the requests made while it lives.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
  // Waits for the server to answer every request so far.
  bool Failed();

 private:
  Display* display_;
  unsigned long countAtStart_;
};

}  // namespace vorlash
