// A renderer with the disc effect in a headless context, with the clock, the
// calendar and the random seed in the test's hands, and a model of what the
// effect must draw from the generator, written from the effect's rules.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "effect/disc_effect.h"
#include "render/kaleido_renderer.h"
#include "tests/support/gl_test_context.h"

namespace vorlash::testing {

// The generator's values from one seed, recorded ahead and handed out as
// unit randoms; the generator is left reseeded, ready to replay them.
class DrawPlan {
 public:
  explicit DrawPlan(uint32_t seed, int count = 64);

  double Next();        // the next unit random the code under test should take
  int Raw(int i) const { return raw_[static_cast<size_t>(i)]; }
  int used() const { return used_; }
  void Skip(int n) { used_ += n; }

  // Whether the code under test has taken exactly the draws handed out so far.
  ::testing::AssertionResult GeneratorCaughtUp() const;

 private:
  std::vector<int> raw_;
  int used_ = 0;
};

// The first seed from 1 on whose plan satisfies the predicate; 0 if none up to limit.
uint32_t FindSeed(const std::function<bool(DrawPlan&)>& predicate, uint32_t limit = 400000);

// What beginning a drift transition must produce, from the effect's values before it.
struct ExpectedTransition {
  int32_t length;
  bool uniform;
  int32_t image;
  int32_t mirror;  // configuration asked for, -1 when none
  float sizeDelta, spinDelta, aspectDelta;
};
ExpectedTransition PlanTransition(DrawPlan& plan, float size, float spin, float aspect);

// What one respawn must produce from the effect's values at that moment.
struct ExpectedBirth {
  float spin;
  float scale;
  int32_t image;
  float grey;
  float alpha;
  float y;
  float z;
};
ExpectedBirth PlanRespawn(DrawPlan& plan, bool uniform, bool randomImages, float effectSpin,
                          float effectSize, int32_t effectImage);

float Smooth(float s);

// Counter in whole milliseconds that the test advances.
extern int64_t g_testCounterMs;
extern int64_t g_testCalendarSeconds;

class EffectTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh renderer and effect, seeded from the given calendar time.
  void Rebuild(int64_t calendarSeconds, int width = 64, int height = 64);

  // The drift state of a fresh effect with the given values, at configuration 1.
  void ResetDrift(float size, float spin, float aspect);

  std::unique_ptr<GlTestContext> context;
  std::unique_ptr<KaleidoRenderer> renderer;
  DiscEffect* effect = nullptr;
};

}  // namespace vorlash::testing
