// Ten simulated hours of the saver on a clock the test drives, past the two
// points where single-precision seconds lose their millisecond (16384 s and
// 32768 s). The loop is the host's: a frame, then the sleep of `pauseMs`,
// with a little work time of its own per frame, so the pacing has to hold
// the rate near 30 frames per second by itself. Most frames only advance
// the clock and the effect; one frame in 600, and every frame around the
// two precision points, is drawn in full with its GL stacks checked.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "effect/disc_effect.h"
#include "render/frame_clock.h"
#include "render/kaleido_renderer.h"
#include "render/mirror_config.h"
#include "resources/embedded_resources.h"
#include "tests/support/gl_test_context.h"
#include "textures/resource_lookup.h"

namespace vorlash {
namespace {

int64_t g_nowMs = 0;
int64_t MillisecondRate() { return 1000; }
int64_t Counter() { return g_nowMs; }
int64_t g_calendar = 0;
int64_t Calendar() { return g_calendar; }

struct StackDepths {
  GLint modelview, projection, texture, attrib;
  bool operator==(const StackDepths& o) const {
    return modelview == o.modelview && projection == o.projection && texture == o.texture &&
           attrib == o.attrib;
  }
};

StackDepths ReadDepths() {
  StackDepths d{};
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &d.modelview);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &d.projection);
  glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &d.texture);
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &d.attrib);
  return d;
}

// The first non-finite value of the effect, its sprites and the renderer's
// clock and geometry, by name; empty when every value is finite.
std::string FirstNonFinite(const KaleidoRenderer& renderer, const DiscEffect& effect) {
  auto bad = [](double v) { return !std::isfinite(v); };
  const float clock[] = {renderer.time, renderer.lastRateTime, renderer.framesPerSecond};
  for (float v : clock)
    if (bad(v)) return "renderer clock";
  const MirrorConfig& c = *renderer.currentConfig;
  if (bad(c.wedgeAngle) || bad(c.edgeLength)) return "current configuration";
  for (int i = 0; i < 4; ++i)
    if (bad(c.clipPlane0[i]) || bad(c.clipPlane1[i])) return "clip planes";
  const MirrorTransition& t = renderer.mirrorTransition;
  if (bad(t.startAngle) || bad(t.targetAngle) || bad(t.startTime) || bad(t.duration) ||
      bad(t.inBetween.wedgeAngle) || bad(t.inBetween.edgeLength)) {
    return "mirror transition";
  }
  const float drift[] = {effect.size,      effect.spin,      effect.aspect,
                         effect.sizeFrom,  effect.spinFrom,  effect.aspectFrom,
                         effect.sizeDelta, effect.spinDelta, effect.aspectDelta};
  for (float v : drift)
    if (bad(v)) return "drift";
  for (int i = 0; i < kDiscSpriteCount; ++i) {
    const DiscSprite& s = effect.sprites[i];
    const float fields[] = {s.position.x, s.position.y, s.position.z, s.phase,    s.birthTime,
                            s.scale,      s.spin,       s.angle,      s.cellU,    s.cellV,
                            s.cellWidth,  s.cellHeight, s.color[0],   s.color[1], s.color[2],
                            s.color[3],   s.halfHeight};
    for (float v : fields)
      if (bad(v)) return "sprite " + std::to_string(i);
  }
  return std::string();
}

// What one stretch of the run saw of the drift.
struct Window {
  int transitions = 0;
  float sizeMin = 1e9f, sizeMax = -1e9f;
  float spinMin = 1e9f, spinMax = -1e9f;
  float aspectMin = 1e9f, aspectMax = -1e9f;
  void See(const DiscEffect& e) {
    sizeMin = std::min(sizeMin, e.size), sizeMax = std::max(sizeMax, e.size);
    spinMin = std::min(spinMin, e.spin), spinMax = std::max(spinMax, e.spin);
    aspectMin = std::min(aspectMin, e.aspect), aspectMax = std::max(aspectMax, e.aspect);
  }
};

class LongRunTest : public ::testing::TestWithParam<int64_t> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context_.ok());
    SetResourceLookup(&FindEmbeddedResource);
    g_nowMs = 0;
    g_calendar = GetParam();
    SetPerformanceCounterSource({&MillisecondRate, &Counter});
    SetCalendarTimeSource(&Calendar);
  }
  void TearDown() override {
    SetPerformanceCounterSource(SystemPerformanceCounter());
    SetCalendarTimeSource(nullptr);
    SetResourceLookup(nullptr);
  }

  testing::GlTestContext context_{32, 24};
};

TEST_P(LongRunTest, TenHoursStayFiniteBoundedBalancedAndMoving) {
  const StackDepths startDepths = ReadDepths();
  auto renderer = std::make_unique<KaleidoRenderer>(32, 24, &CreateDiscEffect);
  ASSERT_NE(renderer->effect, nullptr);
  DiscEffect& effect = static_cast<DiscEffect&>(*renderer->effect);
  ASSERT_EQ(ReadDepths(), startDepths);
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  constexpr int64_t kRunMs = 10LL * 3600 * 1000;
  constexpr int64_t kWindowMs = 10LL * 60 * 1000;  // the drift must move in each
  // The host's own work per frame, 2 to 6 ms, from a generator of the test's
  // so that the saver's random sequence stays untouched.
  uint32_t jitter = 12345;
  auto workMs = [&jitter] {
    jitter = jitter * 1103515245u + 12345u;
    return 2 + static_cast<int64_t>((jitter >> 16) % 5);
  };
  auto nearPrecisionPoint = [](int64_t ms) {
    return std::llabs(ms - 16384000) < 3000 || std::llabs(ms - 32768000) < 3000;
  };

  int64_t frames = 0, drawnFrames = 0, measurements = 0, ratesOutside = 0;
  int64_t nextWindowEnd = kWindowMs;
  float lastTime = renderer->time;
  int32_t lastDriftStep = effect.driftStep;
  float lastRateTime = renderer->lastRateTime;
  Window window;
  bool passedFirstPoint = false, passedSecondPoint = false;

  while (g_nowMs < kRunMs) {
    g_nowMs += workMs();
    if (frames % 600 == 0 || nearPrecisionPoint(g_nowMs)) {
      const StackDepths before = ReadDepths();
      ASSERT_TRUE(renderer->RenderFrame(drawnFrames % 2 == 0 ? FrameFlagMirrors : 0u));
      ASSERT_EQ(ReadDepths(), before) << "at " << g_nowMs << " ms";
      ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "at " << g_nowMs << " ms";
      ++drawnFrames;
    } else {
      renderer->AdvanceFrame();
      renderer->ResolveGeometry();
    }
    ++frames;

    // The clock moves every frame, also where a float can no longer hold
    // every millisecond.
    ASSERT_GT(renderer->time, lastTime) << "at " << g_nowMs << " ms";
    lastTime = renderer->time;
    passedFirstPoint |= renderer->time > 16384.0f;
    passedSecondPoint |= renderer->time > 32768.0f;

    ASSERT_GE(renderer->pauseMs, 1) << "at " << g_nowMs << " ms";
    ASSERT_LE(renderer->pauseMs, 1000) << "at " << g_nowMs << " ms";
    if (renderer->lastRateTime != lastRateTime) {
      lastRateTime = renderer->lastRateTime;
      ++measurements;
      // Once settled, the pacing holds the measured rate at 29 to 31.
      if (renderer->time > 60.0f &&
          (renderer->framesPerSecond < 29.0f || renderer->framesPerSecond > 31.0f)) {
        ++ratesOutside;
      }
    }

    for (int i = 0; i < kDiscSpriteCount; ++i) {
      const float phase = effect.sprites[i].phase;
      ASSERT_TRUE(phase >= 0.0f && phase <= 1.0f)
          << "sprite " << i << " phase " << phase << " at " << g_nowMs << " ms";
    }
    ASSERT_GE(effect.imageIndex, 0);
    ASSERT_LT(effect.imageIndex, 8);
    ASSERT_GE(effect.driftLength, 1);
    ASSERT_LE(effect.driftLength, 100);
    ASSERT_GE(effect.driftStep, 0);
    ASSERT_LE(effect.driftStep, effect.driftLength);
    if (effect.driftStep < lastDriftStep) ++window.transitions;
    lastDriftStep = effect.driftStep;
    window.See(effect);

    if (frames % 30 == 0) {
      const std::string bad = FirstNonFinite(*renderer, effect);
      ASSERT_TRUE(bad.empty()) << bad << " is not finite at " << g_nowMs << " ms";
      ASSERT_GE(effect.size, 0.001f - 1e-4f);
      ASSERT_LE(effect.size, 1.0f + 1e-4f);
      ASSERT_GE(effect.spin, -1e-3f);
      ASSERT_LE(effect.spin, 1400.0f + 1e-3f);
      ASSERT_GE(effect.aspect, 0.05f - 1e-4f);
      ASSERT_LE(effect.aspect, 0.6f + 1e-4f);
    }

    if (g_nowMs >= nextWindowEnd) {
      // About 1900 drift steps in ten minutes; transitions last 1 to 100.
      EXPECT_GE(window.transitions, 5) << "window ending at " << g_nowMs << " ms";
      EXPECT_GT(window.sizeMax - window.sizeMin + window.spinMax - window.spinMin +
                    window.aspectMax - window.aspectMin,
                0.0f)
          << "nothing drifted in the window ending at " << g_nowMs << " ms";
      window = Window{};
      nextWindowEnd += kWindowMs;
    }

    g_nowMs += renderer->pauseMs;
  }

  EXPECT_TRUE(passedFirstPoint);
  EXPECT_TRUE(passedSecondPoint);
  // Ten hours at about 30 frames a second (the measuring frame is not
  // counted, so a measured 30 is a little over 31 real frames), one rate
  // measurement on the first frame after each full second.
  EXPECT_GT(frames, 10LL * 3600 * 29);
  EXPECT_LT(frames, 10LL * 3600 * 33);
  EXPECT_GT(measurements, 10LL * 3600 * 95 / 100);
  EXPECT_LE(measurements, 10LL * 3600);
  EXPECT_LT(ratesOutside, measurements / 100) << ratesOutside << " of " << measurements;

  renderer.reset();
  EXPECT_EQ(ReadDepths(), startDepths);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  RecordProperty("frames", std::to_string(frames));
  RecordProperty("drawnFrames", std::to_string(drawnFrames));
  std::printf("%lld frames, %lld drawn in full, %lld rate measurements, %lld outside 29..31\n",
              static_cast<long long>(frames), static_cast<long long>(drawnFrames),
              static_cast<long long>(measurements), static_cast<long long>(ratesOutside));
}

// Two seeds, so that two different drifts run the distance.
INSTANTIATE_TEST_SUITE_P(Seeds, LongRunTest, ::testing::Values(1700000000, 1234567));

}  // namespace
}  // namespace vorlash
