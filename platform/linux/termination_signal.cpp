#include "platform/linux/termination_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

namespace vorlash {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
volatile sig_atomic_t g_terminationSignal = 0;
bool g_handled[3] = {};  // whether the handler is on for kSignals[i]
int g_wakePipe[2] = {-1, -1};

void OnTerminationSignal(int signal) {
  if (g_terminationSignal == 0) g_terminationSignal = signal;
  // A second one, of any of the three, takes the default action.
  for (size_t i = 0; i < 3; ++i) {
    if (g_handled[i]) ::signal(kSignals[i], SIG_DFL);
  }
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
  // All three are held back while the handler runs, so that it runs once.
  for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (size_t i = 0; i < 3; ++i) {
    struct sigaction previous {};
    if (kSignals[i] != SIGTERM && sigaction(kSignals[i], nullptr, &previous) == 0 &&
        previous.sa_handler == SIG_IGN) {
      continue;
    }
    g_handled[i] = sigaction(kSignals[i], &action, nullptr) == 0;
  }
  // A write to the X server's socket after the server went would otherwise
  // kill the process with SIGPIPE; ignored, the write fails and Xlib's I/O
  // error handler ends the saver cleanly.
  ::signal(SIGPIPE, SIG_IGN);
}

bool TerminationRequested() { return g_terminationSignal != 0; }

int TerminationWakeFd() { return g_wakePipe[0]; }

void EndByTerminationSignal() {
  const int signal = g_terminationSignal;
  if (signal == 0) return;
  std::fflush(stdout);
  std::fflush(stderr);
  // The handler took itself away already; this makes sure of it, and that
  // the signal is not held back.
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  // Only where the signal cannot end the process: as a shell reports one.
  _exit(128 + signal);
}

}  // namespace vorlash
