// The performance counter behind the renderer's clock. Tests swap in their
// own counter; each renderer takes its start point once.
#pragma once

#include <cstdint>

namespace vorlash {

struct PerformanceCounterSource {
  int64_t (*frequency)();  // counts per second
  int64_t (*counter)();
};

// The platform's counter: QueryPerformanceCounter on Windows,
// CLOCK_MONOTONIC in microseconds elsewhere.
PerformanceCounterSource SystemPerformanceCounter();

void SetPerformanceCounterSource(PerformanceCounterSource source);

// Calendar time in seconds for the random seed (the runtime's time()).
void SetCalendarTimeSource(int64_t (*now)());
int64_t CalendarTimeNow();

// The renderer's start point on the counter, taken once.
struct FrameClock {
  bool started;
  int64_t frequency;
  int64_t counterStart;
};

int64_t ReadPerformanceCounter();
int64_t ReadPerformanceFrequency();

// A 32-bit millisecond tick count, which wraps every 49.7 days, widened: each
// reading adds how far the ticks moved since the one before (from zero, for
// the first). The clock runs on it where the system has no performance counter.
struct TickWidener {
  uint32_t last;
  int64_t total;
};
int64_t WidenTicks(TickWidener* widener, uint32_t ticks);

}  // namespace vorlash
