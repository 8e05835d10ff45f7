// The performance counter behind the renderer's clock. Tests swap in their
// own counter; the start point is taken once per process.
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

struct FrameClockGlobals {
  bool started;
  int64_t frequency;
  int64_t counterStart;
};
extern FrameClockGlobals g_frameClock;

// Forgets the start point so that a test can construct another renderer.
void ResetFrameClockForTesting();

int64_t ReadPerformanceCounter();
int64_t ReadPerformanceFrequency();

}  // namespace vorlash
