/*
 * Runs the disc effect with its random seed, clock and calendar under the test's control, and
 * predicts the results from the generator's recorded values. A DrawPlan records a seed's values
 * and rewinds the generator; PlanTransition and PlanRespawn then take values from the plan in the
 * order the effect must draw them. Once the effect has run, GeneratorCaughtUp compares the
 * generator's position with the plan's. The generator is shared by the whole program, so building
 * another plan or renderer in between upsets that comparison.
 */
#include "tests/effect/effect_fixture.h"

#include <cmath>

#include "render/frame_clock.h"
#include "render/mirror_config.h"
#include "render/runtime_random.h"
#include "textures/resource_lookup.h"

namespace vorlash::testing {

int64_t g_testCounterMs = 0;
int64_t g_testCalendarSeconds = 1000;

namespace {

int64_t MillisecondRate() { return 1000; }
int64_t TestCounter() { return g_testCounterMs; }
int64_t TestCalendar() { return g_testCalendarSeconds; }
bool NoResources(const char*, ResourceBytes*) { return false; }

// The single-precision number nearest 1/32767 is exactly 2^-15 + 2^-30.
const double kUnitScale = std::ldexp(1.0, -15) + std::ldexp(1.0, -30);

}  // namespace

DrawPlan::DrawPlan(uint32_t seed, int count) : raw_(static_cast<size_t>(count)) {
  RuntimeSrand(seed);
  for (int& r : raw_) r = RuntimeRand();
  RuntimeSrand(seed);
}

double DrawPlan::Next() {
  if (used_ >= static_cast<int>(raw_.size())) {
    ADD_FAILURE() << "draw plan too short";
    return 0.0;
  }
  // The product must stay in double: the largest draw, 32767, gives 1 - 2^-30, which single
  // precision would round up to 1.
  return raw_[static_cast<size_t>(used_++)] * kUnitScale;
}

::testing::AssertionResult DrawPlan::GeneratorCaughtUp() const {
  // The check consumes two generator values, so it succeeds once per plan and belongs after the
  // last draw.
  if (used_ + 2 > static_cast<int>(raw_.size())) {
    return ::testing::AssertionFailure() << "draw plan too short to check";
  }
  // Two more values make an accidental match practically impossible.
  const int a = RuntimeRand();
  const int b = RuntimeRand();
  if (a == raw_[static_cast<size_t>(used_)] && b == raw_[static_cast<size_t>(used_ + 1)]) {
    return ::testing::AssertionSuccess();
  }
  // The pair's place in the recording tells how many draws were really taken: found at index 5,
  // the code took five.
  for (int i = 0; i + 1 < static_cast<int>(raw_.size()); ++i) {
    if (raw_[static_cast<size_t>(i)] == a && raw_[static_cast<size_t>(i + 1)] == b) {
      return ::testing::AssertionFailure()
             << "code took " << i << " draws where " << used_ << " were expected";
    }
  }
  return ::testing::AssertionFailure() << "generator is not where the plan expects";
}

uint32_t FindSeed(const std::function<bool(DrawPlan&)>& predicate, uint32_t limit) {
  for (uint32_t seed = 1; seed < limit; ++seed) {
    // A transition takes at most 11 draws: four fixed, one to pick the mirror, and two for each of
    // three moving parameters.
    DrawPlan plan(seed, 16);
    if (predicate(plan)) return seed;
  }
  return 0;
}

ExpectedTransition PlanTransition(DrawPlan& plan, float size, float spin, float aspect) {
  ExpectedTransition t{};
  t.length = 1 + static_cast<int32_t>(std::floor(100.0 * plan.Next()));
  t.uniform = plan.Next() < 0.5;
  t.image = static_cast<int32_t>(std::floor(8.0 * plan.Next()));
  t.mirror = -1;
  if (plan.Next() < 0.1) t.mirror = plan.Next() < 0.333 ? 7 : 1;
  if (plan.Next() < 0.5) {
    // Size 0.3 lies in the lower half, so a draw of 0.5 gives the target 0.24975 + 0.001 + 0.4995
    // = 0.75025 and a delta of 0.45025.
    const double band = size < 0.5005f ? 0.4995f : 0.0f;
    const float target = static_cast<float>(0.4995f * plan.Next() + 0.001f + band);
    t.sizeDelta = target - size;
  }
  if (plan.Next() < 0.5) {
    const double band = spin <= 700.0f ? 700.0f : 0.0f;
    const float target = static_cast<float>(700.0f * plan.Next() + band);
    t.spinDelta = target - spin;
  }
  if (plan.Next() < 0.5) {
    const float target = static_cast<float>(0.05f + 0.55f * plan.Next());
    t.aspectDelta = target - aspect;
  }
  return t;
}

ExpectedBirth PlanRespawn(DrawPlan& plan, bool uniform, bool randomImages, float effectSpin,
                          float effectSize, int32_t effectImage) {
  ExpectedBirth b{};
  if (uniform) {
    b.spin = effectSpin;
    b.scale = effectSize + 0.25f;
    b.image = effectImage;
  } else {
    b.spin = static_cast<float>(2.0 * plan.Next() * effectSpin);
    b.scale = static_cast<float>(plan.Next() * effectSize + 0.25f);
    b.image = randomImages ? static_cast<int32_t>(std::floor(plan.Next() * 8.0)) : effectImage;
  }
  // The minimum applies in both regimes: an effect spin of 400 gives a uniform sprite 720.
  if (b.spin < 720.0f) b.spin = 720.0f;
  b.grey = static_cast<float>(0.8f + 0.2f * plan.Next());
  b.alpha = static_cast<float>((plan.Next() + 1.0) * 0.5);
  b.y = static_cast<float>(-2.4f * plan.Next());
  b.z = static_cast<float>(2.0f * plan.Next());
  return b;
}

float Smooth(float s) { return s * s * (3.0f - 2.0f * s); }

void EffectTest::SetUp() {
  context = std::make_unique<GlTestContext>(64, 64);
  ASSERT_TRUE(context->ok());
  SetResourceLookup(&NoResources);
  Rebuild(1000);
}

void EffectTest::TearDown() {
  // The renderer goes first, while the context it was built in still exists.
  renderer.reset();
  SetPerformanceCounterSource(SystemPerformanceCounter());
  SetCalendarTimeSource(nullptr);
  SetResourceLookup(nullptr);
}

void EffectTest::Rebuild(int64_t calendarSeconds, int width, int height) {
  renderer.reset();
  // The calendar and the counter must be in place before the renderer is constructed, since its
  // seed comes from the calendar time.
  g_testCalendarSeconds = calendarSeconds;
  SetCalendarTimeSource(&TestCalendar);
  g_testCounterMs = 0;
  SetPerformanceCounterSource({&MillisecondRate, &TestCounter});
  renderer = std::make_unique<KaleidoRenderer>(width, height, &CreateDiscEffect);
  // The renderer's effect is only borrowed here, so pointers taken before a Rebuild are stale
  // after it.
  effect = static_cast<DiscEffect*>(renderer->effect);
}

void EffectTest::ResetDrift(float size, float spin, float aspect) {
  // With step and length both zero, the next StepDrift begins a transition instead of continuing
  // one.
  effect->driftStep = 0;
  effect->driftLength = 0;
  effect->size = size;
  effect->spin = spin;
  effect->aspect = aspect;
  renderer->SelectMirrorConfig(1, false);
  renderer->mirrorTransition = {};
}

}  // namespace vorlash::testing
