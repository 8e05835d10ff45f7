// A renderer in a headless context, with a clock and a seed the test sets.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "render/frame_clock.h"
#include "render/kaleido_renderer.h"
#include "tests/support/gl_test_context.h"

namespace vorlash::testing {

// The clock sources are plain function pointers, so the readings are static. At 1000 counts a
// second, one count is one millisecond. Install resets nowMs but leaves calendar alone, so a test
// that depends on the date sets it itself.
struct TestClock {
  static inline int64_t nowMs = 0;
  static inline int64_t calendar = 1000;
  static int64_t Frequency() { return 1000; }
  static int64_t Counter() { return nowMs; }
  static int64_t Calendar() { return calendar; }
  static void Install() {
    nowMs = 0;
    SetPerformanceCounterSource({&Frequency, &Counter});
    SetCalendarTimeSource(&Calendar);
  }
};

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestClock::Install();
    ASSERT_TRUE(context_.ok());
  }
  void TearDown() override { SetPerformanceCounterSource(SystemPerformanceCounter()); }

  std::unique_ptr<KaleidoRenderer> Make(EffectFactory factory, int w = 64, int h = 48) {
    return std::make_unique<KaleidoRenderer>(w, h, factory);
  }

  // As a member, the context exists before SetUp checks it and outlives the renderers a test holds
  // as locals.
  GlTestContext context_{64, 48};
};

}  // namespace vorlash::testing
