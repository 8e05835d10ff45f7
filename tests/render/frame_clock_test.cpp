#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <utility>

#include "render/frame_clock.h"

namespace vorlash {
namespace {

int64_t MicrosecondsNow() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

#ifndef _WIN32
// The system counter counts microseconds of the monotonic clock: across a
// wait of 20 ms it moves as far as the library's steady clock does.
TEST(SystemCounter, CountsMicrosecondsOfTheMonotonicClock) {
  const PerformanceCounterSource system = SystemPerformanceCounter();
  EXPECT_EQ(system.frequency(), 1000000);
  const int64_t before0 = MicrosecondsNow();
  const int64_t c0 = system.counter();
  const int64_t after0 = MicrosecondsNow();
  while (MicrosecondsNow() - after0 < 20000) {
  }
  const int64_t before1 = MicrosecondsNow();
  const int64_t c1 = system.counter();
  const int64_t after1 = MicrosecondsNow();
  EXPECT_GE(c1 - c0, before1 - after0 - 1);
  EXPECT_LE(c1 - c0, after1 - before0 + 1);
  // The same clock, not only the same rate.
  EXPECT_GE(c1, before1 - 1);
  EXPECT_LE(c1, after1 + 1);
}
#endif

// The tick count wraps every 49.7 days; the widened count goes on rising.
TEST(TickWidener, RisesAcrossTheWrap) {
  TickWidener w{};
  const std::pair<uint32_t, int64_t> readings[] = {
      {0xFFFFFFF0u, 0xFFFFFFF0}, {0xFFFFFFFFu, 0xFFFFFFFF}, {0x10u, 0x100000010},
      {0x10u, 0x100000010},      {0x1000u, 0x100001000},
  };
  for (const auto& [ticks, widened] : readings) EXPECT_EQ(WidenTicks(&w, ticks), widened) << ticks;
}

TEST(CalendarTime, SystemSourceIsTheRuntimesTime) {
  SetCalendarTimeSource(nullptr);
  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  const int64_t now = CalendarTimeNow();
  const int64_t after = static_cast<int64_t>(std::time(nullptr));
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}

}  // namespace
}  // namespace vorlash
