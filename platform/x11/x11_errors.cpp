#include "platform/x11/x11_errors.h"

#include <unistd.h>

namespace vorlash {
namespace {

unsigned long g_errorCount = 0;

int CountError(Display*, XErrorEvent*) {
  ++g_errorCount;
  return 0;
}

int EndQuietly(Display*) {
  // Returning would let Xlib exit with 1; the saver always ends with 0.
  // _exit, because atexit handlers might talk to the dead connection.
  _exit(0);
}

}  // namespace

void InstallQuietXHandlers() {
  XSetErrorHandler(&CountError);
  XSetIOErrorHandler(&EndQuietly);
}

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
  // Errors of earlier requests must not count as ours.
  XSync(display_, False);
  countAtStart_ = g_errorCount;
}

bool XErrorTrap::Failed() {
  XSync(display_, False);
  return g_errorCount != countAtStart_;
}

}  // namespace vorlash
