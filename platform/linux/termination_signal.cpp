#include "platform/linux/termination_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace vorlash {
namespace {

volatile sig_atomic_t g_terminationRequested = 0;
int g_wakePipe[2] = {-1, -1};

void OnTerminationSignal(int) {
  g_terminationRequested = 1;
  if (g_wakePipe[1] >= 0) {
    const char byte = 1;
    ssize_t written = write(g_wakePipe[1], &byte, 1);
    (void)written;
  }
}

}  // namespace

void InstallTerminationHandlers() {
  if (g_wakePipe[0] < 0 && pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_wakePipe[0] = g_wakePipe[1] = -1;
  }
  struct sigaction action {};
  action.sa_handler = &OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a sleep or a blocking read comes back with EINTR.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // A write to the X server's socket after the server went would otherwise
  // kill the process with SIGPIPE; ignored, the write fails and Xlib's I/O
  // error handler ends the saver cleanly.
  signal(SIGPIPE, SIG_IGN);
}

bool TerminationRequested() { return g_terminationRequested != 0; }

int TerminationWakeFd() { return g_wakePipe[0]; }

}  // namespace vorlash
