#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/gl_headers.h"
#include "render/runtime_random.h"
#include "tests/render/render_fixture.h"

namespace vorlash {
namespace {

using testing::RendererTest;
using testing::TestClock;


// What one DrawWedge call saw of the GL state.
struct WedgeDraw {
  double rotationDegrees;  // of the image's x axis, from the modelview matrix
  bool mirrored;
  bool plane0On, plane1On;
  GLint frontFace;
  double plane0[4], plane1[4];  // in eye coordinates, as GL keeps them
};

class RecordingEffect : public SaverEffect {
 public:
  explicit RecordingEffect(KaleidoRenderer* r) : SaverEffect(r) { r->SelectMirrorConfig(1, false); }
  void Start() override { log.push_back("Start"); }
  void Animate() override {
    log.push_back("Animate");
    if (selectOnAnimate >= 0) {
      renderer->SelectMirrorConfig(selectOnAnimate, true);
      selectOnAnimate = -1;
    }
  }
  void BeginScene() override {
    log.push_back("BeginScene");
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAtBegin);
    // A counter-rotation left pushed, as the real backdrop does.
    glPushMatrix();
    glRotatef(-10.0f, 0, 0, 1);
  }
  void DrawWedge() override {
    log.push_back("DrawWedge");
    WedgeDraw d{};
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // The image of the y axis turns with the wedge and is untouched by the
    // reflection about it; add back the -10 degree turn of the scene.
    double angle = std::atan2(-m[4], m[5]) * 180.0 / M_PI + 10.0;
    while (angle < -0.5) angle += 360.0;
    while (angle >= 359.5) angle -= 360.0;
    d.rotationDegrees = angle;
    d.mirrored = (m[0] * m[5] - m[1] * m[4]) < 0;
    d.plane0On = glIsEnabled(GL_CLIP_PLANE0);
    d.plane1On = glIsEnabled(GL_CLIP_PLANE1);
    glGetIntegerv(GL_FRONT_FACE, &d.frontFace);
    glGetClipPlane(GL_CLIP_PLANE0, d.plane0);
    glGetClipPlane(GL_CLIP_PLANE1, d.plane1);
    draws.push_back(d);
  }
  void EndScene() override {
    log.push_back("EndScene");
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAtEnd);
    glPopMatrix();
  }

  static std::vector<std::string> log;
  static std::vector<WedgeDraw> draws;
  static int selectOnAnimate;
  static GLint depthAtBegin, depthAtEnd;
};
std::vector<std::string> RecordingEffect::log;
std::vector<WedgeDraw> RecordingEffect::draws;
int RecordingEffect::selectOnAnimate = -1;
GLint RecordingEffect::depthAtBegin = 0;
GLint RecordingEffect::depthAtEnd = 0;

SaverEffect* CreateRecording(KaleidoRenderer* r) { return new RecordingEffect(r); }

class ComposeTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    RecordingEffect::log.clear();
    RecordingEffect::draws.clear();
    RecordingEffect::selectOnAnimate = -1;
  }
  int Count(const std::string& what) {
    int n = 0;
    for (const auto& e : RecordingEffect::log) n += (e == what);
    return n;
  }
};

TEST_F(ComposeTest, ConstructionSetsViewProjectionDepthAndStartsTheEffect) {
  auto r = Make(&CreateRecording, 64, 48);
  EXPECT_EQ(RecordingEffect::log, (std::vector<std::string>{"Start"}));
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 48);
  GLfloat p[16];
  glGetFloatv(GL_PROJECTION_MATRIX, p);
  EXPECT_NEAR(p[0], 48.0 / 64.0, 1e-6);  // 90 degrees: cot(45) / aspect
  EXPECT_NEAR(p[5], 1.0, 1e-6);
  EXPECT_NEAR(p[10], -(20.0 + 1.0) / (20.0 - 1.0), 1e-6);
  GLint mode, func;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glGetIntegerv(GL_DEPTH_FUNC, &func);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(func, GL_LEQUAL);
  GLfloat clearDepth;
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
  EXPECT_EQ(clearDepth, 1.0f);
  EXPECT_EQ(r->currentConfig, &r->configs[1]);
  EXPECT_EQ(r->pauseMs, 41);
  EXPECT_EQ(r->targetFramesPerSecond, 30);
  EXPECT_EQ(r->framesPerSecond, 50.0f);
}

TEST_F(ComposeTest, SeedIsCalendarSecondsModulo256WithOneDiscardedDraw) {
  TestClock::calendar = 1000;
  { auto r = Make(&CreateEmptyEffect); }
  const int first = RuntimeRand();
  TestClock::Install();
  TestClock::calendar = 1000 + 256;
  { auto r = Make(&CreateEmptyEffect); }
  EXPECT_EQ(RuntimeRand(), first);
  RuntimeSrand(1000 % 256);
  RuntimeRand();
  EXPECT_EQ(RuntimeRand(), first);
}

TEST_F(ComposeTest, TwelveWedgesWithMirrors) {
  auto r = Make(&CreateRecording);
  GLint before;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &before);
  EXPECT_TRUE(r->RenderFrame(0x10000));
  GLint after;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(RecordingEffect::depthAtBegin, before + 1);
  EXPECT_EQ(RecordingEffect::depthAtEnd, before + 1) << "the renderer restored its level first";

  const auto& d = RecordingEffect::draws;
  ASSERT_EQ(d.size(), 12u);
  for (size_t k = 0; k < d.size(); ++k) {
    const int pass = static_cast<int>(k / 2);
    EXPECT_NEAR(d[k].rotationDegrees, pass * 60.0, 1e-3) << k;
    EXPECT_EQ(d[k].mirrored, k % 2 == 1) << k;
    EXPECT_TRUE(d[k].plane0On && d[k].plane1On) << k;
    EXPECT_EQ(d[k].frontFace, k % 2 ? GL_CW : GL_CCW) << k;
    // The planes turn (and reflect) with the wedge: plane 0 is the image's
    // own x = 0 line, so its eye-space normal follows the image's x axis.
    const double a = (pass * 60.0 - 10.0) * M_PI / 180.0;
    const double sign = k % 2 ? -1.0 : 1.0;
    EXPECT_NEAR(d[k].plane0[0], sign * std::cos(a), 1e-5) << k;
    EXPECT_NEAR(d[k].plane0[1], sign * std::sin(a), 1e-5) << k;
  }
  EXPECT_EQ(Count("BeginScene"), 1);
  EXPECT_EQ(Count("EndScene"), 1);
  GLint face;
  glGetIntegerv(GL_FRONT_FACE, &face);
  EXPECT_EQ(face, GL_CCW);
  EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
  EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE1));
}

TEST_F(ComposeTest, MirrorFlagBits) {
  auto r = Make(&CreateRecording);
  const std::pair<uint32_t, bool> cases[] = {
      {0x10000, true}, {0x10001, true}, {0, false}, {1, false}, {0xFFFEFFFF, false}};
  for (const auto& [flags, on] : cases) {
    RecordingEffect::draws.clear();
    r->RenderFrame(flags);
    EXPECT_EQ(r->mirrors, on) << flags;
    EXPECT_EQ(RecordingEffect::draws.size(), on ? 12u : 1u) << flags;
  }
}

TEST_F(ComposeTest, MirrorsOffDrawsOnceUnrotatedAndUnclipped) {
  auto r = Make(&CreateRecording);
  r->SelectMirrorConfig(7, false);
  r->RenderFrame(0);
  ASSERT_EQ(RecordingEffect::draws.size(), 1u);
  const WedgeDraw& d = RecordingEffect::draws[0];
  EXPECT_NEAR(d.rotationDegrees, 0.0, 1e-4);
  EXPECT_FALSE(d.mirrored);
  EXPECT_FALSE(d.plane0On || d.plane1On);
  EXPECT_EQ(Count("BeginScene"), 1);
  EXPECT_EQ(Count("EndScene"), 1);
}

TEST_F(ComposeTest, ThirteenWedgesDuringATransition) {
  auto r = Make(&CreateRecording);
  r->SelectMirrorConfig(7, true);  // 30 -> 15 degrees
  TestClock::nowMs = 500;          // a quarter of the way: 27.65625 degrees, 13 wedges
  r->RenderFrame(0x10000);
  const auto& d = RecordingEffect::draws;
  ASSERT_EQ(d.size(), 14u);
  for (size_t k = 0; k < d.size(); ++k) {
    EXPECT_NEAR(d[k].rotationDegrees, (k / 2) * 2 * 27.65625, 1e-3) << k;
  }
}

TEST_F(ComposeTest, EffectOperationOrderPerFrame) {
  auto r = Make(&CreateRecording);
  RecordingEffect::log.clear();
  r->RenderFrame(0x10000);
  std::vector<std::string> expected = {"Animate", "BeginScene"};
  for (int i = 0; i < 12; ++i) expected.push_back("DrawWedge");
  expected.push_back("EndScene");
  EXPECT_EQ(RecordingEffect::log, expected);
}

TEST_F(ComposeTest, SelectionFromAnimateDrawsTheStartingAngleThatFrame) {
  auto r = Make(&CreateRecording);
  TestClock::nowMs = 3000;
  RecordingEffect::selectOnAnimate = 7;
  r->RenderFrame(0x10000);
  EXPECT_EQ(r->currentConfig, &r->configs[7]);
  ASSERT_EQ(RecordingEffect::draws.size(), 12u) << "still 30 degrees, 12 wedges";
  EXPECT_NEAR(RecordingEffect::draws[2].rotationDegrees, 60.0, 1e-3);
}

TEST_F(ComposeTest, EmptyEffectOnlyClears) {
  auto r = Make(&CreateEmptyEffect);
  glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  r->RenderFrame(0x10000);
  const uint32_t expected = context_.PixelAt(0, 0);
  EXPECT_EQ(expected, 0x4080BFFFu);
  for (int y = 0; y < context_.height(); y += 7)
    for (int x = 0; x < context_.width(); x += 5) ASSERT_EQ(context_.PixelAt(x, y), expected);
  GLfloat depth = 0;
  glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_EQ(depth, 1.0f);
}

TEST_F(ComposeTest, ZeroHeightWindowDoesNotPoisonTheProjection) {
  auto r = Make(&CreateEmptyEffect, 64, 0);
  GLfloat p[16];
  glGetFloatv(GL_PROJECTION_MATRIX, p);
  for (float v : p) EXPECT_TRUE(std::isfinite(v));
  EXPECT_TRUE(r->RenderFrame(0x10000));
}

class TransitionTest : public RendererTest {};

TEST_F(TransitionTest, ThirtyToFifteenDegrees) {
  auto r = Make(&CreateEmptyEffect);
  r->SelectMirrorConfig(1, false);
  r->SelectMirrorConfig(7, true);
  EXPECT_EQ(r->currentConfig, &r->configs[7]) << "switches at once";
  struct Step {
    float time;
    float angle;
    int count;
  };
  const Step steps[] = {
      {0.0f, 30.0f, 12}, {0.5f, 27.65625f, 13}, {1.0f, 22.5f, 16}, {1.5f, 17.34375f, 21}, {2.0f, 15.0f, 24}};
  for (const Step& s : steps) {
    r->time = s.time;
    const MirrorConfig* g = r->ResolveGeometry();
    EXPECT_EQ(g, &r->mirrorTransition.inBetween) << s.time;
    EXPECT_FLOAT_EQ(g->wedgeAngle, s.angle) << s.time;
    EXPECT_EQ(g->wedgeCount, s.count) << s.time;
  }
  EXPECT_FALSE(r->mirrorTransition.running);
  r->time = 2.1f;
  EXPECT_EQ(r->ResolveGeometry(), &r->configs[7]);
}

TEST_F(TransitionTest, TowardsWiderWedgesOverlapsTheFirst) {
  auto r = Make(&CreateEmptyEffect);
  r->SelectMirrorConfig(0, true);  // 30 -> 36
  r->time = 0.5f;
  const MirrorConfig* g = r->ResolveGeometry();
  EXPECT_FLOAT_EQ(g->wedgeAngle, 30.9375f);
  EXPECT_EQ(g->wedgeCount, 12);
  EXPECT_GT(g->wedgeCount * g->wedgeAngle, 360.0f);
}

TEST_F(TransitionTest, RestartMidChangeStartsFromTheDrawnAngle) {
  auto r = Make(&CreateEmptyEffect);
  r->SelectMirrorConfig(7, true);
  r->time = 1.0f;
  r->SelectMirrorConfig(7, true);
  EXPECT_FLOAT_EQ(r->mirrorTransition.startAngle, 22.5f);
  EXPECT_FLOAT_EQ(r->mirrorTransition.startTime, 1.0f);
  EXPECT_FLOAT_EQ(r->mirrorTransition.duration, 2.0f);
  r->time = 2.999f;
  EXPECT_EQ(r->ResolveGeometry(), &r->mirrorTransition.inBetween);
  EXPECT_TRUE(r->mirrorTransition.running);
  r->time = 3.0f;
  EXPECT_FLOAT_EQ(r->ResolveGeometry()->wedgeAngle, 15.0f);
  EXPECT_FALSE(r->mirrorTransition.running);
}

TEST_F(TransitionTest, SameConfigurationStillRunsTheChange) {
  auto r = Make(&CreateEmptyEffect);
  r->SelectMirrorConfig(1, true);
  r->time = 1.0f;
  const MirrorConfig* g = r->ResolveGeometry();
  EXPECT_EQ(g, &r->mirrorTransition.inBetween);
  EXPECT_FLOAT_EQ(g->wedgeAngle, 30.0f);
}

TEST_F(TransitionTest, InstantSelectionLeavesARunningChangeAlone) {
  auto r = Make(&CreateEmptyEffect);
  r->SelectMirrorConfig(7, true);
  r->SelectMirrorConfig(3, false);
  EXPECT_EQ(r->currentConfig, &r->configs[3]);
  EXPECT_TRUE(r->mirrorTransition.running);
  EXPECT_FLOAT_EQ(r->mirrorTransition.targetAngle, 15.0f);
}

TEST_F(TransitionTest, IndexWrapsModuloEight) {
  auto r = Make(&CreateEmptyEffect);
  r->SelectMirrorConfig(8, false);
  EXPECT_EQ(r->currentConfig, &r->configs[0]);
  r->SelectMirrorConfig(15, false);
  EXPECT_EQ(r->currentConfig, &r->configs[7]);
  r->SelectMirrorConfig(-1, false);  // outside the contract; kept in range
  EXPECT_EQ(r->currentConfig, &r->configs[7]);
}

class ClockTest : public RendererTest {};

TEST_F(ClockTest, PauseAdaptsToThePreviousRate) {
  struct Case {
    float previousRate;
    int32_t startPause;
    int32_t expectedPause;
  };
  const Case cases[] = {
      {29, 41, 41}, {30, 41, 41}, {31, 41, 41}, {50, 41, 47}, {20, 41, 33}, {10, 41, 8},
      {1, 41, 1},   {1, 600, 117}, {1001, 41, 57}, {5000, 41, 57}, {0.5f, 41, 41},
      {0.5f, 0, 1}, {50, 995, 1000}, {2, 41, 1},
  };
  for (const Case& c : cases) {
    TestClock::Install();
    auto r = Make(&CreateEmptyEffect);
    r->framesPerSecond = c.previousRate;
    r->pauseMs = c.startPause;
    TestClock::nowMs = 1000;
    r->UpdateClock();
    EXPECT_EQ(r->pauseMs, c.expectedPause) << "previous rate " << c.previousRate;
    EXPECT_EQ(r->frameCount, 0);
    EXPECT_EQ(r->lastRateTime, 1.0f);
  }
}

TEST_F(ClockTest, FramesEvery40MsMeasure24) {
  auto r = Make(&CreateEmptyEffect);
  for (int frame = 1; frame <= 25; ++frame) {
    TestClock::nowMs = frame * 40;
    r->UpdateClock();
    if (frame < 25) {
      EXPECT_EQ(r->pauseMs, 41) << "untouched between measurements";
    }
  }
  EXPECT_EQ(r->framesPerSecond, 24.0f);
  EXPECT_EQ(r->pauseMs, 47) << "adapted from the start rate of 50";
  // The next measurement uses 24 frames per second: (33 - 41) / 2 = -4.
  for (int frame = 26; frame <= 50; ++frame) {
    TestClock::nowMs = frame * 40;
    r->UpdateClock();
  }
  EXPECT_EQ(r->pauseMs, 43);
}

TEST_F(ClockTest, SlowFirstFrameMeasuresZero) {
  auto r = Make(&CreateEmptyEffect);
  TestClock::nowMs = 1500;
  r->UpdateClock();
  EXPECT_EQ(r->framesPerSecond, 0.0f);
  EXPECT_EQ(r->pauseMs, 47);
  TestClock::nowMs = 2600;
  r->UpdateClock();
  EXPECT_EQ(r->pauseMs, 47) << "a previous rate of 0 adjusts nothing";
}

TEST_F(ClockTest, TimeInWholeMillisecondsAndCoarserLater) {
  auto r = Make(&CreateEmptyEffect);
  TestClock::nowMs = 1234;
  r->UpdateClock();
  EXPECT_EQ(r->time, static_cast<float>(1234 * 0.001));
  // Past 16384 s single precision holds only about every other millisecond.
  for (int64_t ms : {16384001, 16384002}) {
    TestClock::nowMs = ms;
    r->UpdateClock();
    EXPECT_EQ(r->time, 16384.0f + 0.001953125f) << ms;
  }
}

int64_t NoFrequency() { return 0; }
int64_t CounterAt5000() { return 5000; }

TEST_F(ClockTest, CounterWithoutFrequencyStaysFinite) {
  SetPerformanceCounterSource({&NoFrequency, &CounterAt5000});
  auto r = Make(&CreateEmptyEffect);
  r->UpdateClock();
  EXPECT_TRUE(std::isfinite(r->time));
}

}  // namespace
}  // namespace vorlash
