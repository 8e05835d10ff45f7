// The clock and the sleep of the saver's frame loop on Linux.
#pragma once

#include <cstdint>

namespace vorlash {

// Milliseconds of CLOCK_MONOTONIC, wrapping at 2^32 as GetTickCount does.
uint32_t MonotonicMs();

// Sleeps ms milliseconds, or less once a termination signal has come.
void SleepUnlessTerminated(uint32_t ms);

}  // namespace vorlash
