#include "render/frame_clock.h"

#include <ctime>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace vorlash {

namespace {

#ifdef _WIN32
// Asked once: a system has the counter or it has not.
int g_hasCounter = -1;  // not asked yet
bool HasPerformanceCounter() {
  if (g_hasCounter < 0) {
    LARGE_INTEGER f, c;
    g_hasCounter =
        QueryPerformanceFrequency(&f) && f.QuadPart > 0 && QueryPerformanceCounter(&c) ? 1 : 0;
  }
  return g_hasCounter == 1;
}
// Without a performance counter the frequency reads 0, which the renderer
// takes as milliseconds, and the counter is the tick count: the picture
// still moves.
int64_t SystemFrequency() {
  LARGE_INTEGER f;
  return HasPerformanceCounter() && QueryPerformanceFrequency(&f) ? f.QuadPart : 0;
}
TickWidener g_ticks{};
int64_t SystemCounter() {
  LARGE_INTEGER c;
  if (HasPerformanceCounter() && QueryPerformanceCounter(&c)) return c.QuadPart;
  return WidenTicks(&g_ticks, GetTickCount());
}
#else
// Microseconds keep the millisecond arithmetic far from overflow.
int64_t SystemFrequency() { return 1000000; }
int64_t SystemCounter() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}
#endif

int64_t SystemCalendarTime() { return static_cast<int64_t>(::time(nullptr)); }

PerformanceCounterSource g_counterSource = {&SystemFrequency, &SystemCounter};
int64_t (*g_calendarTime)() = &SystemCalendarTime;

}  // namespace

PerformanceCounterSource SystemPerformanceCounter() { return {&SystemFrequency, &SystemCounter}; }

void SetPerformanceCounterSource(PerformanceCounterSource source) { g_counterSource = source; }

void SetCalendarTimeSource(int64_t (*now)()) { g_calendarTime = now ? now : &SystemCalendarTime; }

int64_t CalendarTimeNow() { return g_calendarTime(); }

int64_t WidenTicks(TickWidener* widener, uint32_t ticks) {
  widener->total += static_cast<uint32_t>(ticks - widener->last);
  widener->last = ticks;
  return widener->total;
}

int64_t ReadPerformanceCounter() { return g_counterSource.counter(); }
int64_t ReadPerformanceFrequency() { return g_counterSource.frequency(); }

}  // namespace vorlash
