/*
 * Reads the monotonic clock as 32-bit milliseconds and sleeps until the time is up or a
 * termination request ends the wait.
 */
#include "platform/linux/monotonic_clock.h"

#include <cerrno>
#include <ctime>

#include "platform/linux/termination_signal.h"

namespace vorlash {

uint32_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                      static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void SleepUnlessTerminated(uint32_t ms) {
  timespec pause{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep writes the time still left into pause, so other signals do not lengthen the sleep.
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    if (TerminationRequested()) return;
  }
}

}  // namespace vorlash
