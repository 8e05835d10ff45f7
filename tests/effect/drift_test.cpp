// The effect's construction, its start and the drift of its parameters, each
// checked against the draws a known seed must give.
#include <cmath>
#include <limits>

#include "render/gl_headers.h"
#include "render/mirror_config.h"
#include "tests/effect/effect_fixture.h"

namespace vorlash::testing {
namespace {

using DriftTest = EffectTest;

// The opening draws are one discard, then aspect, size, spin, regime and image; the hundred births
// follow in sprite order. Both regimes are run because a uniform birth takes four draws and an
// individual one six, so either alone would leave the other's order unchecked.
TEST_F(DriftTest, ConstructionAndStartDrawInOrder) {
  // One calendar time per regime; the seed is the time modulo 256.
  int64_t uniformTime = -1, individualTime = -1;
  // 1792 to 2047 gives each remainder modulo 256 once, so all 256 seeds are tried. The last match
  // in each regime is the one kept.
  for (int64_t seconds = 256 * 7; seconds < 256 * 8; ++seconds) {
    DrawPlan plan(static_cast<uint32_t>(seconds % 256), 8);
    plan.Skip(4);  // the renderer's discard, aspect, size, spin
    (plan.Next() < 0.5 ? uniformTime : individualTime) = seconds;
  }
  ASSERT_GE(uniformTime, 0);
  ASSERT_GE(individualTime, 0);

  for (const int64_t seconds : {uniformTime, individualTime}) {
    SCOPED_TRACE(seconds);
    // The longer regime needs 6 opening draws and 100 births of 6, which is 606, and
    // GeneratorCaughtUp compares two more, so 700 values are enough.
    DrawPlan plan(static_cast<uint32_t>(seconds % 256), 700);
    // The plan has to be recorded before this call. Its constructor reseeds the generator, so a
    // plan made afterwards would rewind it and GeneratorCaughtUp would fail at the end.
    Rebuild(seconds);
    plan.Skip(1);
    const float aspect = static_cast<float>(0.05f + 0.55f * plan.Next());
    const float size = static_cast<float>(0.001f + 0.999f * plan.Next());
    const float spin = static_cast<float>(1400.0f * plan.Next());
    const bool uniform = plan.Next() < 0.5;
    const int32_t image = static_cast<int32_t>(std::floor(8.0 * plan.Next()));

    EXPECT_FLOAT_EQ(effect->aspect, aspect);
    EXPECT_FLOAT_EQ(effect->size, size);
    EXPECT_FLOAT_EQ(effect->spin, spin);
    EXPECT_EQ(effect->uniformSprites, uniform);
    EXPECT_EQ(effect->imageIndex, image);
    EXPECT_EQ(effect->driftStep, 0);
    EXPECT_EQ(effect->driftLength, 0);
    EXPECT_FALSE(effect->randomImages);
    EXPECT_EQ(renderer->effect, effect);
    EXPECT_EQ(renderer->currentConfig, &renderer->configs[1]);
    EXPECT_FALSE(renderer->mirrorTransition.running);

    ASSERT_NE(effect->sprites, nullptr);
    for (int i = 0; i < kDiscSpriteCount; ++i) {
      SCOPED_TRACE(i);
      const DiscSprite& s = effect->sprites[i];
      const ExpectedBirth b = PlanRespawn(plan, uniform, false, spin, size, image);
      // Births are spread over the 32 units of time before zero: sprite 0 at 0, sprite 49 at about
      // -15.84 and sprite 99 at -32.
      EXPECT_FLOAT_EQ(s.phase, static_cast<float>(i) * (1.0f / 99.0f));
      EXPECT_FLOAT_EQ(s.birthTime, -32.0f * s.phase);
      EXPECT_FLOAT_EQ(s.spin, b.spin);
      EXPECT_FLOAT_EQ(s.scale, b.scale);
      // Before the first frame even individual sprites wear the effect's image.
      EXPECT_EQ(s.imageIndex, image);
      EXPECT_FLOAT_EQ(s.color[0], b.grey);
      EXPECT_FLOAT_EQ(s.color[3], b.alpha);
      EXPECT_FLOAT_EQ(s.position.y, b.y);
      EXPECT_FLOAT_EQ(s.position.z, b.z);
      EXPECT_EQ(s.position.x, 0.0f);
      EXPECT_EQ(s.halfHeight, effect->aspect);
    }
    // The ends are compared exactly, where the loop above allows a few rounding steps: 99 times
    // the rounded 1/99 must still come to 1.
    EXPECT_EQ(effect->sprites[0].phase, 0.0f);
    EXPECT_EQ(effect->sprites[99].phase, 1.0f);
    EXPECT_TRUE(plan.GeneratorCaughtUp());
  }
}

// Rebuild replaces the renderer and the effect but keeps the GL context, so the grey clear colour
// and the lighting set here are not lost to a fresh context. The checks then show that starting
// the effect sets both itself.
TEST_F(DriftTest, StartClearsToOpaqueBlackWithoutLighting) {
  glClearColor(0.3f, 0.3f, 0.3f, 0.3f);
  glEnable(GL_LIGHTING);
  Rebuild(1000);
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[0], 0.0f);
  EXPECT_EQ(clear[1], 0.0f);
  EXPECT_EQ(clear[2], 0.0f);
  EXPECT_EQ(clear[3], 1.0f) << "an opaque window";
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

// With one image the choice still costs a draw, while with none it must cost nothing, or all later
// draws would shift. The index starts at 5 so that a 0 afterwards proves it was written.
TEST_F(DriftTest, ImageChoiceWithOneImageOrNone) {
  for (int32_t count : {1, 0}) {
    SCOPED_TRACE(count);
    effect->imageCount = count;
    effect->imageIndex = 5;
    DrawPlan plan(33);
    if (count > 0) plan.Next();  // one draw, whose floor is 0
    effect->LoadTextures();
    EXPECT_EQ(effect->imageIndex, 0);
    EXPECT_TRUE(plan.GeneratorCaughtUp());
    // A sprite choosing an image of its own has the same choice.
    effect->uniformSprites = false;
    effect->randomImages = true;
    effect->sprites[0].imageIndex = 5;
    // GeneratorCaughtUp has just consumed two values itself, so the birth needs a plan of its own,
    // which reseeds the generator.
    DrawPlan births(34);
    births.Skip(count > 0 ? 7 : 6);  // spin, scale, the image if any, grey, opacity, y, z
    effect->sprites[0].Respawn(*effect);
    EXPECT_EQ(effect->sprites[0].imageIndex, 0);
    EXPECT_TRUE(births.GeneratorCaughtUp());
  }
}

TEST_F(DriftTest, FirstStepBeginsTransitionAndLeavesValues) {
  bool sawMirror7 = false, sawMirror1 = false, sawNoMirror = false;
  bool sawStill = false, sawMoving = false;
  renderer->time = 12.5f;
  for (uint32_t seed = 1; seed < 5000; ++seed) {
    // Seeds 1 to 40 are run in any case; beyond that the loop goes on only until each outcome has
    // turned up. The rarest single one, mirror 7, needs a draw below 0.1 and another below 0.333,
    // about one seed in thirty.
    if (sawMirror7 && sawMirror1 && sawNoMirror && sawStill && sawMoving && seed > 40) break;
    SCOPED_TRACE(seed);
    ResetDrift(0.3f, 400.0f, 0.2f);
    DrawPlan plan(seed);
    const ExpectedTransition t = PlanTransition(plan, 0.3f, 400.0f, 0.2f);

    effect->StepDrift();

    EXPECT_EQ(effect->driftStep, 0);
    EXPECT_EQ(effect->driftLength, t.length);
    EXPECT_EQ(effect->uniformSprites, t.uniform);
    EXPECT_EQ(effect->imageIndex, t.image);
    EXPECT_EQ(effect->sizeFrom, 0.3f);
    EXPECT_EQ(effect->spinFrom, 400.0f);
    EXPECT_EQ(effect->aspectFrom, 0.2f);
    EXPECT_FLOAT_EQ(effect->sizeDelta, t.sizeDelta);
    EXPECT_FLOAT_EQ(effect->spinDelta, t.spinDelta);
    EXPECT_FLOAT_EQ(effect->aspectDelta, t.aspectDelta);
    // The step that begins a transition stands at its start.
    EXPECT_EQ(effect->size, 0.3f);
    EXPECT_EQ(effect->spin, 400.0f);
    EXPECT_EQ(effect->aspect, 0.2f);
    // ResetDrift has already selected configuration 1, so when the plan asks for 1 again only the
    // running transition shows that the request was made.
    if (t.mirror >= 0) {
      EXPECT_EQ(renderer->currentConfig, &renderer->configs[t.mirror]);
      EXPECT_TRUE(renderer->mirrorTransition.running);
      EXPECT_EQ(renderer->mirrorTransition.startTime, 12.5f);
      EXPECT_EQ(renderer->mirrorTransition.targetAngle, t.mirror == 7 ? 15.0f : 30.0f);
    } else {
      EXPECT_EQ(renderer->currentConfig, &renderer->configs[1]);
      EXPECT_FALSE(renderer->mirrorTransition.running);
    }
    EXPECT_TRUE(plan.GeneratorCaughtUp());

    sawMirror7 |= t.mirror == 7;
    sawMirror1 |= t.mirror == 1;
    sawNoMirror |= t.mirror < 0;
    sawStill |= t.sizeDelta == 0.0f || t.spinDelta == 0.0f || t.aspectDelta == 0.0f;
    sawMoving |= t.sizeDelta != 0.0f && t.spinDelta != 0.0f && t.aspectDelta != 0.0f;
  }
  EXPECT_TRUE(sawMirror7 && sawMirror1 && sawNoMirror && sawStill && sawMoving);
}

// With length 1 the first call only sets up the transition, the second goes from start to target
// in one step, and the third begins the next transition from the values reached.
TEST_F(DriftTest, LengthOneTransitionReachesTargetsOnSecondCall) {
  const uint32_t seed = FindSeed([](DrawPlan& p) {
    const ExpectedTransition t = PlanTransition(p, 0.3f, 400.0f, 0.2f);
    return t.length == 1 && t.sizeDelta != 0.0f && t.spinDelta != 0.0f && t.aspectDelta != 0.0f;
  });
  ASSERT_NE(seed, 0u);
  ResetDrift(0.3f, 400.0f, 0.2f);
  // FindSeed leaves the generator seeded with the candidate it tried last. Building this plan is
  // what rewinds it to the start of the chosen seed for StepDrift.
  DrawPlan plan(seed);
  const ExpectedTransition t = PlanTransition(plan, 0.3f, 400.0f, 0.2f);

  effect->StepDrift();
  EXPECT_EQ(effect->driftLength, 1);
  EXPECT_EQ(effect->size, 0.3f);

  effect->StepDrift();
  EXPECT_EQ(effect->driftStep, 1);
  // Exact equality is required here because the easing is exactly 1 at the last step, so the full
  // delta is added with no scaling error.
  EXPECT_EQ(effect->size, effect->sizeFrom + effect->sizeDelta);
  EXPECT_EQ(effect->spin, effect->spinFrom + effect->spinDelta);
  EXPECT_EQ(effect->aspect, effect->aspectFrom + effect->aspectDelta);
  EXPECT_FLOAT_EQ(effect->size, 0.3f + t.sizeDelta);
  EXPECT_FLOAT_EQ(effect->spin, 400.0f + t.spinDelta);
  EXPECT_FLOAT_EQ(effect->aspect, 0.2f + t.aspectDelta);

  const float size = effect->size, spin = effect->spin, aspect = effect->aspect;
  // The same plan carries on, because the second call drew nothing. The reached size and spin are
  // passed in since they decide the bands of the next targets.
  const ExpectedTransition next = PlanTransition(plan, size, spin, aspect);
  effect->StepDrift();
  EXPECT_EQ(effect->driftStep, 0);
  EXPECT_EQ(effect->driftLength, next.length);
  EXPECT_EQ(effect->sizeFrom, size);
  EXPECT_EQ(effect->size, size);
  EXPECT_EQ(effect->spin, spin);
  EXPECT_EQ(effect->aspect, aspect);
  EXPECT_TRUE(plan.GeneratorCaughtUp());
}

// The seed is chosen so that size stays still while spin moves, with enough steps to see the
// curve. For length 4 the eased shares are 0.15625, 0.5, 0.84375 and 1.
TEST_F(DriftTest, TransitionEasesAndStillParameterHolds) {
  const uint32_t seed = FindSeed([](DrawPlan& p) {
    const ExpectedTransition t = PlanTransition(p, 0.3f, 400.0f, 0.2f);
    return t.length >= 4 && t.length <= 20 && t.sizeDelta == 0.0f && t.spinDelta != 0.0f;
  });
  ASSERT_NE(seed, 0u);
  ResetDrift(0.3f, 400.0f, 0.2f);
  DrawPlan plan(seed);
  const ExpectedTransition t = PlanTransition(plan, 0.3f, 400.0f, 0.2f);

  effect->StepDrift();
  for (int k = 1; k <= t.length; ++k) {
    SCOPED_TRACE(k);
    effect->StepDrift();
    const float e = Smooth(static_cast<float>(k) / static_cast<float>(t.length));
    EXPECT_EQ(effect->driftStep, k);
    EXPECT_EQ(effect->size, 0.3f);
    EXPECT_FLOAT_EQ(effect->spin, 400.0f + e * t.spinDelta);
  }
  EXPECT_FLOAT_EQ(effect->spin, 400.0f + t.spinDelta);
  // No draws while a transition runs.
  EXPECT_TRUE(plan.GeneratorCaughtUp());
}

// A moving size or spin must land in the other half of its range. The borders belong to different
// sides: size 0.5005 counts as high and goes down, while spin 700 counts as low and goes up. The
// two neighbouring floats in the second case pin this down.
TEST_F(DriftTest, MovingSizeAndSpinChangeBand) {
  const float belowSizeBand = std::nextafter(0.5005f, 0.0f);
  const float aboveSpinBand = std::nextafter(700.0f, 2000.0f);
  struct Case {
    float size, spin;
    float sizeLow, sizeHigh, spinLow, spinHigh;
  } cases[] = {
      {0.5005f, 700.0f, 0.001f, 0.5005f, 700.0f, 1400.0f},
      {belowSizeBand, aboveSpinBand, 0.5005f, 1.0f, 0.0f, 700.0f},
      {0.001f, 0.0f, 0.5005f, 1.0f, 700.0f, 1400.0f},
      {1.0f, 1400.0f, 0.001f, 0.5005f, 0.0f, 700.0f},
  };
  int seedsChecked = 0;
  for (uint32_t seed = 1; seed < 2000 && seedsChecked < 12; ++seed) {
    {
      // Whether a parameter moves depends on the draws alone, not on its value, so a seed accepted
      // with 0.3 and 400 also moves both in each of the cases below.
      DrawPlan probe(seed);
      const ExpectedTransition t = PlanTransition(probe, 0.3f, 400.0f, 0.2f);
      if (t.sizeDelta == 0.0f || t.spinDelta == 0.0f) continue;
    }
    ++seedsChecked;
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " size " << c.size << " spin "
                                        << c.spin);
      ResetDrift(c.size, c.spin, 0.2f);
      DrawPlan plan(seed);
      const ExpectedTransition t = PlanTransition(plan, c.size, c.spin, 0.2f);
      effect->StepDrift();
      const float sizeTarget = effect->sizeFrom + effect->sizeDelta;
      const float spinTarget = effect->spinFrom + effect->spinDelta;
      EXPECT_FLOAT_EQ(effect->sizeDelta, t.sizeDelta);
      EXPECT_FLOAT_EQ(effect->spinDelta, t.spinDelta);
      // The bounds are checked apart from the planned delta, so a wrong band in the plan would
      // show too. The slack covers rounding when the target is rebuilt from start and delta, and
      // is wider for spin because floats near 1400 lie about 0.0001 apart.
      EXPECT_GE(sizeTarget, c.sizeLow - 1e-6f);
      EXPECT_LE(sizeTarget, c.sizeHigh + 1e-6f);
      EXPECT_GE(spinTarget, c.spinLow - 1e-3f);
      EXPECT_LE(spinTarget, c.spinHigh + 1e-3f);
    }
  }
  EXPECT_EQ(seedsChecked, 12);
}

TEST_F(DriftTest, LargestDrawStaysBelowTheCount) {
  // A raw draw of 32767 is the unit random closest to 1: length 100 and image 7,
  // never 101 or 8.
  const uint32_t lengthSeed = FindSeed([](DrawPlan& p) { return p.Raw(0) == 32767; });
  // A transition draws its length first, its regime second and its image third, hence index 0 for
  // the length and 2 here.
  const uint32_t imageSeed = FindSeed([](DrawPlan& p) { return p.Raw(2) == 32767; });
  ASSERT_NE(lengthSeed, 0u);
  ASSERT_NE(imageSeed, 0u);

  ResetDrift(0.3f, 400.0f, 0.2f);
  // This plan is not read; it is built because its constructor seeds the generator for StepDrift.
  // The same holds for imagePlan below.
  DrawPlan lengthPlan(lengthSeed);
  effect->StepDrift();
  EXPECT_EQ(effect->driftLength, 100);

  ResetDrift(0.3f, 400.0f, 0.2f);
  DrawPlan imagePlan(imageSeed);
  effect->StepDrift();
  EXPECT_EQ(effect->imageIndex, 7);
}

}  // namespace
}  // namespace vorlash::testing
