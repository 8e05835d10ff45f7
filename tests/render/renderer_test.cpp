/*
 * Checks how a KaleidoRenderer composes a frame from mirrored wedges, changes between mirror
 * configurations and keeps its clock. Effects passed to Make either log what they see of the GL
 * state or paint a distinct colour for each draw, and the tests compare that record, GL queries or
 * pixels with values worked out by hand. The effects keep their results in static members, which
 * outlive the effect and so have to be reset before they are counted again. Time comes from a test
 * clock or counter that is set before UpdateClock or RenderFrame reads it; the transition tests
 * write the renderer's time directly instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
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
  // Taken from the sign of the modelview matrix's upper 2x2 determinant, so it holds whatever the
  // rotation is.
  bool mirrored;
  bool plane0On, plane1On;
  GLint frontFace;
  double plane0[4], plane1[4];  // in eye coordinates, as GL keeps them
  double eyeDistance;           // of the image's origin
  double zScale;                // the reflection keeps depth as it is
};

// Logs each callback and, in DrawWedge, the GL state the renderer has set up for that draw. The
// records are static because the tests hold only the renderer, not the effect it created.
class RecordingEffect : public SaverEffect {
 public:
  // Configuration 1 has 30 degree wedges, 12 of them. Selecting it without a transition gives the
  // tests a fixed starting geometry.
  explicit RecordingEffect(KaleidoRenderer* r) : SaverEffect(r) { r->SelectMirrorConfig(1, false); }
  void Start() override { log.push_back("Start"); }
  void Animate() override {
    log.push_back("Animate");
    // A one-shot request: -1 means none, and resetting it keeps later frames from starting the
    // transition again.
    if (selectOnAnimate >= 0) {
      renderer->SelectMirrorConfig(selectOnAnimate, true);
      selectOnAnimate = -1;
    }
  }
  void BeginScene() override {
    log.push_back("BeginScene");
    // Read before the push below, so it shows the level the renderer itself has reached.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAtBegin);
    // A counter-rotation left pushed, as the real backdrop does.
    glPushMatrix();
    glRotatef(-10.0f, 0, 0, 1);
  }
  void DrawWedge() override {
    log.push_back("DrawWedge");
    WedgeDraw d{};
    GLfloat m[16];
    // OpenGL hands the matrix out column by column, so m[4] and m[5] are the image of the y axis.
    // A turn by t makes them (-sin t, cos t), and atan2(-m[4], m[5]) gives t back: the second pass
    // reads 50 degrees, which the added 10 makes 60.
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // The image of the y axis turns with the wedge and is untouched by the
    // reflection about it; add back the -10 degree turn of the scene.
    double angle = std::atan2(-m[4], m[5]) * 180.0 / M_PI + 10.0;
    while (angle < -0.5) angle += 360.0;
    while (angle >= 359.5) angle -= 360.0;
    // The loops leave the angle in [-0.5, 359.5), so rounding noise around an unturned wedge reads
    // as nearly 0 and not as nearly 360, which the EXPECT_NEAR checks would reject.
    d.rotationDegrees = angle;
    // A pure rotation has determinant 1 and one with a reflection has -1.
    d.mirrored = (m[0] * m[5] - m[1] * m[4]) < 0;
    // The eye looks down the negative z axis, so the z translation is negative for anything in
    // front of it.
    d.eyeDistance = -m[14];
    d.zScale = m[10];
    d.plane0On = glIsEnabled(GL_CLIP_PLANE0);
    d.plane1On = glIsEnabled(GL_CLIP_PLANE1);
    glGetIntegerv(GL_FRONT_FACE, &d.frontFace);
    // GL transforms a plane by the inverse modelview matrix at the moment glClipPlane is called
    // and stores the result. What is read here therefore shows which matrix was current when the
    // renderer set the plane, not the matrix of this draw.
    glGetClipPlane(GL_CLIP_PLANE0, d.plane0);
    glGetClipPlane(GL_CLIP_PLANE1, d.plane1);
    draws.push_back(d);
  }
  void EndScene() override {
    log.push_back("EndScene");
    // Read before the pop, so the matrix pushed in BeginScene still counts. If the renderer had
    // left a level of its own on top, the pop below would remove that one instead.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAtEnd);
    glPopMatrix();
  }

  static std::vector<std::string> log;
  static std::vector<WedgeDraw> draws;
  // Index to select during the next Animate, or -1 for none.
  static int selectOnAnimate;
  static GLint depthAtBegin, depthAtEnd;
};
std::vector<std::string> RecordingEffect::log;
std::vector<WedgeDraw> RecordingEffect::draws;
int RecordingEffect::selectOnAnimate = -1;
GLint RecordingEffect::depthAtBegin = 0;
GLint RecordingEffect::depthAtEnd = 0;

SaverEffect* CreateRecording(KaleidoRenderer* r) { return new RecordingEffect(r); }

// Resets the recorder's statics before each test; otherwise draws and log entries of an earlier
// test would be counted again.
class ComposeTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    // Emptied before the test makes its renderer, so the "Start" logged during construction is the
    // first entry.
    RecordingEffect::log.clear();
    RecordingEffect::draws.clear();
    RecordingEffect::selectOnAnimate = -1;
  }
  // Adds the result of each comparison as 0 or 1, so it returns the number of log entries equal to
  // the given name.
  int Count(const std::string& what) {
    int n = 0;
    for (const auto& e : RecordingEffect::log) n += (e == what);
    return n;
  }
};

// The GL state is first set to values other than the expected ones, so the checks pass only if
// construction sets it and not because a default happens to match.
TEST_F(ComposeTest, ConstructionSetsViewProjectionDepthAndStartsTheEffect) {
  glClearDepth(0.5);
  glDepthFunc(GL_ALWAYS);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
  auto r = Make(&CreateRecording, 64, 48);
  // Nothing but Start: construction neither animates nor draws.
  EXPECT_EQ(RecordingEffect::log, (std::vector<std::string>{"Start"}));
  GLint mode, func, hint;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glGetIntegerv(GL_DEPTH_FUNC, &func);
  glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &hint);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(func, GL_LEQUAL);
  EXPECT_EQ(hint, GL_NICEST);
  GLfloat clearDepth;
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
  EXPECT_EQ(clearDepth, 1.0f);
  EXPECT_EQ(r->currentConfig, &r->configs[1]);
  // This pause and the rate of 50 below are the starting values that the expected numbers in the
  // clock tests build on.
  EXPECT_EQ(r->pauseMs, 41);
  EXPECT_EQ(r->targetFramesPerSecond, 30);
  EXPECT_EQ(r->framesPerSecond, 50.0f);
}

TEST_F(ComposeTest, ViewportAndProjectionFollowTheWindow) {
  // 90 degrees vertically, near 1, far 20: cot(45) / aspect, 1,
  // -(f + n) / (f - n), -1 and -2fn / (f - n) are the only entries.
  struct Case {
    // The x scale is height / width, for example 48 / 64 = 0.75. A height of 0 has no such ratio,
    // and the expected scale there is 1, as for a square window.
    int width, height;
    double xScale;
  } cases[] = {{64, 48, 0.75}, {48, 64, 4.0 / 3.0}, {100, 40, 0.4}, {30, 30, 1.0}, {64, 0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    // Whatever was there before is replaced, not multiplied.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScalef(2.0f, 3.0f, 4.0f);
    glMatrixMode(GL_MODELVIEW);
    glViewport(3, 4, 5, 6);
    auto r = Make(&CreateEmptyEffect, c.width, c.height);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], c.width);
    // The viewport keeps the real height even when it is 0; only the projection uses a substitute
    // aspect.
    EXPECT_EQ(viewport[3], c.height);
    GLfloat p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    // Column by column, with near 1 and far 20: f + n = 21, f - n = 19 and 2fn = 40. The -1 at
    // index 11 makes w the distance in front of the eye.
    const double expected[16] = {c.xScale, 0, 0, 0, 0, 1, 0, 0,
                                 0, 0, -21.0 / 19.0, -1, 0, 0, -40.0 / 19.0, 0};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(p[i], expected[i], 1e-6) << i;
    TestClock::Install();
  }
}

TEST_F(ComposeTest, TheEightConfigurations) {
  auto r = Make(&CreateEmptyEffect);
  struct Row {
    int count;
    float angle;
    float edge;
    double plane1x, plane1y;
  };
  // Row k has 10 + 2k wedges of 360 / (10 + 2k) degrees. Plane 1 is close to (-cos a, -sin a) and
  // the edge close to 8 sin(a / 2): for 30 degrees, 8 * 0.258819 = 2.070552. Some plane values
  // differ from the exact sines and cosines by about 2e-6, and the tolerance of 5e-7 is tight
  // enough to tell the two apart.
  const Row rows[] = {
      {10, 36.0f, 2.472135f, -0.809019, -0.587783},
      {12, 30.0f, 2.070552f, -0.866027, -0.499998},
      {14, 25.714285f, 1.780167f, -0.900970, -0.433881},
      {16, 22.5f, 1.560722f, -0.923881, -0.382681},
      {18, 20.0f, 1.389185f, -0.939694, -0.342018},
      {20, 18.0f, 1.251476f, -0.951057, -0.309015},
      {22, 16.363636f, 1.138519f, -0.959494, -0.281730},
      {24, 15.0f, 1.044210f, -0.965926, -0.258817},
  };
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    const MirrorConfig& c = r->configs[k];
    EXPECT_EQ(c.wedgeCount, rows[k].count);
    EXPECT_FLOAT_EQ(c.wedgeAngle, rows[k].angle);
    EXPECT_NEAR(c.edgeLength, rows[k].edge, 6e-7);
    EXPECT_NEAR(c.clipPlane1[0], rows[k].plane1x, 5e-7);
    EXPECT_NEAR(c.clipPlane1[1], rows[k].plane1y, 5e-7);
    EXPECT_EQ(c.clipPlane1[2], 0.0);
    // A zero last coefficient puts the plane through the origin, so the wedge edges meet at the
    // centre of the image.
    EXPECT_EQ(c.clipPlane1[3], 0.0);
    const double plane0[4] = {1, 0, 0, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.clipPlane0[i], plane0[i]);
  }
}

TEST_F(ComposeTest, SeedIsCalendarSecondsModulo256WithOneDiscardedDraw) {
  // 1000 and 1256 both leave 232 when divided by 256, so the two renderers must leave the
  // generator in the same state.
  TestClock::calendar = 1000;
  { auto r = Make(&CreateEmptyEffect); }
  const int first = RuntimeRand();
  TestClock::Install();
  TestClock::calendar = 1000 + 256;
  { auto r = Make(&CreateEmptyEffect); }
  EXPECT_EQ(RuntimeRand(), first);
  // Seeding by hand and dropping one draw has to land on the same number, which shows that
  // construction takes exactly one draw after seeding.
  RuntimeSrand(1000 % 256);
  RuntimeRand();
  EXPECT_EQ(RuntimeRand(), first);

  // Before 1970, or when the calendar fails with -1, the remainder is
  // negative and goes to the generator as the runtime's unsigned seed.
  const std::pair<int64_t, int32_t> negatives[] = {{-1, -1}, {-257, -1}, {-256, 0}, {-300, -44}};
  // The remainder takes the sign of the dividend in C++: -300 = -1 * 256 - 44 leaves -44, and -256
  // leaves 0.
  for (const auto& [calendar, remainder] : negatives) {
    SCOPED_TRACE(calendar);
    TestClock::Install();
    TestClock::calendar = calendar;
    { auto r = Make(&CreateEmptyEffect); }
    const int drawn = RuntimeRand();
    // The cast wraps modulo 2^32, so -44 becomes 4294967252.
    RuntimeSrand(static_cast<uint32_t>(remainder));
    RuntimeRand();
    EXPECT_EQ(drawn, RuntimeRand());
  }
}

TEST_F(ComposeTest, TwelveWedgesWithMirrors) {
  auto r = Make(&CreateRecording);
  GLint before;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &before);
  EXPECT_TRUE(r->RenderFrame(0x10000));
  GLint after;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
  EXPECT_EQ(after, before);
  // The levels over the frame: the renderer is at before + 1 when BeginScene reads the depth, the
  // effect's push makes it before + 2, the renderer drops one level ahead of EndScene, and the
  // effect's pop returns to before. The pushes and pops balance only across both sides together.
  EXPECT_EQ(RecordingEffect::depthAtBegin, before + 1);
  EXPECT_EQ(RecordingEffect::depthAtEnd, before + 1) << "the renderer restored its level first";

  const auto& d = RecordingEffect::draws;
  ASSERT_EQ(d.size(), 12u);
  for (size_t k = 0; k < d.size(); ++k) {
    // Draws come in pairs: an even one is the wedge itself, the odd one after it the reflection in
    // the same pass. Each pass turns by two wedge angles, 60 degrees here.
    const int pass = static_cast<int>(k / 2);
    EXPECT_NEAR(d[k].rotationDegrees, pass * 60.0, 1e-3) << k;
    EXPECT_EQ(d[k].mirrored, k % 2 == 1) << k;
    EXPECT_TRUE(d[k].plane0On && d[k].plane1On) << k;
    // A reflection reverses the winding on screen, so the front face has to be switched with it or
    // back-face culling would drop the wrong side.
    EXPECT_EQ(d[k].frontFace, k % 2 ? GL_CW : GL_CCW) << k;
    // The planes turn (and reflect) with the wedge: plane 0 is the image's
    // own x = 0 line, so its eye-space normal follows the image's x axis.
    const double a = (pass * 60.0 - 10.0) * M_PI / 180.0;
    // The reflection about the y axis turns the image's x axis round, and plane 0's normal with
    // it.
    const double sign = k % 2 ? -1.0 : 1.0;
    EXPECT_NEAR(d[k].plane0[0], sign * std::cos(a), 1e-5) << k;
    EXPECT_NEAR(d[k].plane0[1], sign * std::sin(a), 1e-5) << k;
    EXPECT_EQ(d[k].plane0[2], 0.0) << k;
    // Plane 1 is the wedge's far edge, 30 degrees on: its normal points back
    // across it, 210 degrees from the image's x axis (mirrored: -30 degrees).
    const double b = a + (k % 2 ? -30.0 : 210.0) * M_PI / 180.0;
    EXPECT_NEAR(d[k].plane1[0], std::cos(b), 1e-5) << k;
    EXPECT_NEAR(d[k].plane1[1], std::sin(b), 1e-5) << k;
    EXPECT_EQ(d[k].plane1[2], 0.0) << k;
    EXPECT_NEAR(d[k].plane1[3], 0.0, 1e-9) << k;
    EXPECT_NEAR(d[k].eyeDistance, 5.5, 1e-5) << k;
    EXPECT_NEAR(d[k].zScale, 1.0, 1e-6) << k;
  }
  GLint drawBuffer = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  // Drawing goes to the back buffer, and the checks below see that the frame leaves winding and
  // clip planes as an unmirrored draw needs them.
  EXPECT_EQ(drawBuffer, GL_BACK);
  EXPECT_EQ(Count("BeginScene"), 1);
  EXPECT_EQ(Count("EndScene"), 1);
  GLint face;
  glGetIntegerv(GL_FRONT_FACE, &face);
  EXPECT_EQ(face, GL_CCW);
  EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
  EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE1));
}

// Bit 16 alone decides. 0xFFFEFFFF has every other bit set and still means off.
TEST_F(ComposeTest, MirrorFlagBits) {
  auto r = Make(&CreateRecording);
  const std::pair<uint32_t, bool> cases[] = {
      {0x10000, true}, {0x10001, true}, {0, false}, {1, false}, {0xFFFEFFFF, false}};
  for (const auto& [flags, on] : cases) {
    // Without this the draws of the previous case would be added to the count.
    RecordingEffect::draws.clear();
    r->RenderFrame(flags);
    EXPECT_EQ(r->mirrors, on) << flags;
    EXPECT_EQ(RecordingEffect::draws.size(), on ? 12u : 1u) << flags;
  }
}

TEST_F(ComposeTest, MirrorsOffDrawsOnceUnrotatedAndUnclipped) {
  auto r = Make(&CreateRecording);
  // Configuration 7 has 24 wedges, yet with mirrors off a single draw is expected.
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
  // The progress p = 0.25 is eased to 3p^2 - 2p^3 = 0.15625, and 30 - 15 * 0.15625 = 27.65625.
  // Thirteen such wedges cover 359.53 degrees, which is within the half degree allowed, so no
  // fourteenth is counted.
  TestClock::nowMs = 500;          // a quarter of the way: 27.65625 degrees, 13 wedges
  r->RenderFrame(0x10000);
  const auto& d = RecordingEffect::draws;
  // Wedges are drawn two to a pass, so the odd count of 13 is rounded up to 7 passes and 14 draws.
  ASSERT_EQ(d.size(), 14u);
  for (size_t k = 0; k < d.size(); ++k) {
    EXPECT_NEAR(d[k].rotationDegrees, (k / 2) * 2 * 27.65625, 1e-3) << k;
  }
}

TEST_F(ComposeTest, EffectOperationOrderPerFrame) {
  auto r = Make(&CreateRecording);
  // Drops the "Start" from construction, leaving only what the frame logs.
  RecordingEffect::log.clear();
  r->RenderFrame(0x10000);
  std::vector<std::string> expected = {"Animate", "BeginScene"};
  for (int i = 0; i < 12; ++i) expected.push_back("DrawWedge");
  expected.push_back("EndScene");
  EXPECT_EQ(RecordingEffect::log, expected);
}

TEST_F(ComposeTest, SelectionFromAnimateDrawsTheStartingAngleThatFrame) {
  auto r = Make(&CreateRecording);
  // The frame has to take the new time before Animate runs. A transition stamped with the old time
  // 0 would already be over at 3 seconds and would show 15 degrees.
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
  // Pixels read as red, green, blue, alpha from the top byte down: 0.25 * 255 rounds to 0x40, 0.5
  // * 255 to 0x80 and 0.75 * 255 to 0xBF.
  EXPECT_EQ(expected, 0x4080BFFFu);
  for (int y = 0; y < context_.height(); y += 7)
    for (int x = 0; x < context_.width(); x += 5) ASSERT_EQ(context_.PixelAt(x, y), expected);
  GLfloat depth = 0;
  glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_EQ(depth, 1.0f);
}

// Width divided by a height of 0 is infinite and would spread through the matrix, so every entry
// is checked to be finite.
TEST_F(ComposeTest, ZeroHeightWindowDoesNotPoisonTheProjection) {
  auto r = Make(&CreateEmptyEffect, 64, 0);
  GLfloat p[16];
  glGetFloatv(GL_PROJECTION_MATRIX, p);
  for (float v : p) EXPECT_TRUE(std::isfinite(v));
  EXPECT_TRUE(r->RenderFrame(0x10000));
}

// Each DrawWedge paints a quad far larger than the window in a red level of
// its own, wound counter-clockwise, with back faces culled: a draw the
// renderer clipped, turned, reflected or wound wrongly shows in the pixels.
class PaintingEffect : public SaverEffect {
 public:
  explicit PaintingEffect(KaleidoRenderer* r) : SaverEffect(r) { r->SelectMirrorConfig(1, false); }
  void BeginScene() override {
    // Restarted for each frame, so a colour level names the draw's position within the frame.
    draws = 0;
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  }
  void DrawWedge() override {
    glColor3ub(static_cast<GLubyte>(Level(draws++)), 0, 0);
    glBegin(GL_QUADS);
    // At the measured distance of 5.5 with a 90 degree vertical field, the widest window used,
    // 200x80, shows 13.75 units to each side. The quad reaches at least 20 in every direction, so
    // it covers the window however it is turned.
    glVertex3f(-20.0f, -20.0f, 0.0f);
    glVertex3f(20.0f, -20.0f, 0.0f);
    glVertex3f(20.0f, 20.0f, 0.0f);
    glVertex3f(-20.0f, 20.0f, 0.0f);
    glEnd();
  }
  void EndScene() override { glDisable(GL_CULL_FACE); }
  // Draw 15 gives 225. From draw 18 on the level would pass 255 and wrap in the GLubyte, so the
  // levels would no longer be told apart.
  static int Level(int draw) { return 30 + 13 * draw; }  // up to 16 draws
  static inline int draws = 0;
};

SaverEffect* CreatePainting(KaleidoRenderer* r) { return new PaintingEffect(r); }

// Which draw covers the screen direction theta (degrees, counter-clockwise
// from the right): pass p turns the wedge below the centre by 2pa, its own
// draw fills [270 + 2pa, 270 + 2pa + a] and the reflected one the a before.
int DrawAt(double theta, double a, int wedges) {
  // Degrees counter-clockwise from straight down, in [0, 360). Adding 720 keeps the argument of
  // fmod positive for the directions used.
  double u = std::fmod(theta - 270.0 + 720.0, 360.0);
  // Pass p owns the span from 2pa - a to 2pa + a, hence the shift by a. The modulo gives the last
  // stretch before a full turn to pass 0: with a = 30 and theta = 262.5, u is 352.5, floor(382.5 /
  // 60) is 6, and 6 % 6 is 0.
  const int pass = static_cast<int>(std::floor((u + a) / (2 * a))) % (wedges / 2);
  double d = u - 2 * a * pass;
  // Brings that wrapped stretch to the negative side: 352.5 becomes -7.5, so the result is draw 1,
  // the reflected wedge of pass 0.
  if (d >= 180.0) d -= 360.0;
  return 2 * pass + (d < 0 ? 1 : 0);
}

TEST_F(ComposeTest, WedgesTileTheScreenAtEveryAspect) {
  struct Case {
    int width, height, config;
    bool mirrors;
  } cases[] = {
      {160, 120, 1, true}, {120, 160, 1, true}, {200, 80, 1, true},
      {160, 120, 0, true}, {90, 200, 3, true}, {160, 120, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " config " << c.config
                                      << (c.mirrors ? " mirrors" : " plain"));
    // Has to exist before Make, since constructing the renderer already sets GL state. Declared
    // before the renderer, it is also destroyed after it.
    testing::GlTestContext window(c.width, c.height);
    ASSERT_TRUE(window.ok());
    TestClock::Install();
    auto r = Make(&CreatePainting, c.width, c.height);
    r->SelectMirrorConfig(c.config, false);
    // Blue, which no draw uses, so a gap between wedges cannot pass for a painted level.
    glClearColor(0, 0, 1, 1);
    r->RenderFrame(c.mirrors ? FrameFlagMirrors : 0);
    glFinish();
    const double a = r->configs[c.config].wedgeAngle;
    const int wedges = r->configs[c.config].wedgeCount;
    EXPECT_EQ(PaintingEffect::draws, c.mirrors ? wedges : 1);
    // A quarter and three quarters across every wedge, near the centre and
    // near the short side's edge: a wrong aspect bends the directions.
    const double cx = c.width / 2.0, cy = c.height / 2.0;
    const double reach = std::min(cx, cy);
    for (double radius : {0.35 * reach, 0.9 * reach}) {
      for (int w = 0; w < 2 * wedges; ++w) {
        // Two samples for each wedge, w / 2 being the wedge index. With a = 30 the first two
        // directions are 277.5 and 292.5. Staying a quarter wedge away from the edges keeps pixel
        // rounding from picking the neighbour.
        const double theta = 270.0 + (w / 2) * a + (w % 2 ? 0.75 : 0.25) * a;
        const int x = static_cast<int>(std::lround(cx + radius * std::cos(theta * M_PI / 180.0)));
        const int y = static_cast<int>(std::lround(cy + radius * std::sin(theta * M_PI / 180.0)));
        const int draw = c.mirrors ? DrawAt(theta, a, wedges) : 0;
        const uint32_t pixel = window.PixelAt(x, y);
        // The shift drops alpha and leaves red in bits 16 to 23, with green and blue required to
        // be 0.
        EXPECT_EQ(pixel >> 8, static_cast<uint32_t>(PaintingEffect::Level(draw)) << 16)
            << "theta " << theta << " radius " << radius << " pixel " << std::hex << pixel;
      }
    }
  }
}

// These tests set the renderer's time by hand and call ResolveGeometry directly, so neither the
// clock nor drawing takes part.
class TransitionTest : public RendererTest {};

TEST_F(TransitionTest, ThirtyToFifteenDegrees) {
  auto r = Make(&CreateEmptyEffect);
  // Fixes the starting angle at 30 degrees before the timed change to 15.
  r->SelectMirrorConfig(1, false);
  r->SelectMirrorConfig(7, true);
  EXPECT_EQ(r->currentConfig, &r->configs[7]) << "switches at once";
  struct Step {
    float time;
    float angle;
    int count;
  };
  // The change eases in and out over 2 seconds. At 1.5 s the progress 0.75 becomes 0.84375, and 30
  // - 15 * 0.84375 = 17.34375. Twenty such wedges reach only 346.9 degrees, so the count is 21.
  const Step steps[] = {
      {0.0f, 30.0f, 12}, {0.5f, 27.65625f, 13}, {1.0f, 22.5f, 16}, {1.5f, 17.34375f, 21}, {2.0f, 15.0f, 24}};
  for (const Step& s : steps) {
    r->time = s.time;
    const MirrorConfig* g = r->ResolveGeometry();
    EXPECT_EQ(g, &r->mirrorTransition.inBetween) << s.time;
    EXPECT_FLOAT_EQ(g->wedgeAngle, s.angle) << s.time;
    EXPECT_EQ(g->wedgeCount, s.count) << s.time;
  }
  // The call at exactly 2.0 s still returned the in-between geometry, already at the target angle,
  // and ended the change. Only the next call returns the stored configuration.
  EXPECT_FALSE(r->mirrorTransition.running);
  r->time = 2.1f;
  EXPECT_EQ(r->ResolveGeometry(), &r->configs[7]);
}

TEST_F(TransitionTest, TowardsWiderWedgesOverlapsTheFirst) {
  auto r = Make(&CreateEmptyEffect);
  r->SelectMirrorConfig(0, true);  // 30 -> 36
  r->time = 0.5f;
  const MirrorConfig* g = r->ResolveGeometry();
  // 30 + 6 * 0.15625. Eleven of these wedges cover 340.3 degrees, so a twelfth is needed, and
  // together they span 371.25: the last one overlaps the first by 11.25.
  EXPECT_FLOAT_EQ(g->wedgeAngle, 30.9375f);
  EXPECT_EQ(g->wedgeCount, 12);
  EXPECT_GT(g->wedgeCount * g->wedgeAngle, 360.0f);
}

TEST_F(TransitionTest, RestartStartsFromTheAngleTheChangeHadReached) {
  struct Case {
    float firstAt, againAt, startAngle;
  } cases[] = {
      {0.0f, 1.0f, 22.5f},  // halfway
      {1.0f, 2.0f, 22.5f},  // halfway, a second later
      {0.0f, 3.0f, 15.0f},  // over, though nothing drew its end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.firstAt << " then " << c.againAt);
    TestClock::Install();
    auto r = Make(&CreateEmptyEffect);
    r->time = c.firstAt;
    r->SelectMirrorConfig(7, true);  // 30 -> 15 degrees
    // No ResolveGeometry call comes between the two selections, so the second has to work out the
    // angle reached from the times alone. In the third case 3 seconds have passed and it starts
    // from the target, 15.
    r->time = c.againAt;
    r->SelectMirrorConfig(7, true);
    EXPECT_FLOAT_EQ(r->mirrorTransition.startAngle, c.startAngle);
    EXPECT_FLOAT_EQ(r->mirrorTransition.startTime, c.againAt);
    EXPECT_FLOAT_EQ(r->mirrorTransition.duration, 2.0f);
    // The restarted change again takes the full 2 seconds, counted from the second selection.
    r->time = c.againAt + 1.999f;
    EXPECT_EQ(r->ResolveGeometry(), &r->mirrorTransition.inBetween);
    EXPECT_TRUE(r->mirrorTransition.running);
    r->time = c.againAt + 2.0f;
    EXPECT_FLOAT_EQ(r->ResolveGeometry()->wedgeAngle, 15.0f);
    EXPECT_FALSE(r->mirrorTransition.running);
  }
}

TEST_F(TransitionTest, SameConfigurationStillRunsTheChange) {
  auto r = Make(&CreateEmptyEffect);
  r->SelectMirrorConfig(1, true);
  r->time = 1.0f;
  const MirrorConfig* g = r->ResolveGeometry();
  // Start and target are both 30 degrees, yet the in-between geometry is returned: the change runs
  // by time and is not skipped when the angles agree.
  EXPECT_EQ(g, &r->mirrorTransition.inBetween);
  EXPECT_FLOAT_EQ(g->wedgeAngle, 30.0f);
}

TEST_F(TransitionTest, InstantSelectionLeavesARunningChangeAlone) {
  auto r = Make(&CreateEmptyEffect);
  r->SelectMirrorConfig(7, true);
  r->SelectMirrorConfig(3, false);
  EXPECT_EQ(r->currentConfig, &r->configs[3]);
  EXPECT_TRUE(r->mirrorTransition.running);
  // Still the angle of configuration 7, although currentConfig now points at 3. An instant
  // selection replaces only the pointer.
  EXPECT_FLOAT_EQ(r->mirrorTransition.targetAngle, 15.0f);
}

TEST_F(TransitionTest, IndexWrapsModuloEight) {
  auto r = Make(&CreateEmptyEffect);
  r->SelectMirrorConfig(8, false);
  EXPECT_EQ(r->currentConfig, &r->configs[0]);
  r->SelectMirrorConfig(15, false);
  EXPECT_EQ(r->currentConfig, &r->configs[7]);
  r->SelectMirrorConfig(-1, false);  // outside the contract; kept in range
  // A plain C++ remainder of -1 by 8 is -1, which would point in front of the array; the wrap has
  // to go upwards to 7.
  EXPECT_EQ(r->currentConfig, &r->configs[7]);
}

class ClockTest : public RendererTest {};

TEST_F(ClockTest, PauseAdaptsToThePreviousRate) {
  struct Case {
    float previousRate;
    int32_t startPause;
    int32_t expectedPause;
  };
  // The numbers follow half the difference between the target's 33 ms per frame and the previous
  // rate's whole milliseconds per frame, rounded towards zero and then limited to 1..1000. At 50
  // that is (33 - 20) / 2 = 6, so 41 becomes 47; at 1 it is (33 - 1000) / 2 = -483, so 600 becomes
  // 117. A rate of 0.5 changes nothing, though the limits still lift a pause of 0 to 1.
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
    // One full second since the start, which is enough to trigger a measurement.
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
  // The 25th frame, at 1000 ms, takes the measurement and is not counted itself, so the rate is 24
  // and not 25.
  EXPECT_EQ(r->framesPerSecond, 24.0f);
  EXPECT_EQ(r->pauseMs, 47) << "adapted from the start rate of 50";
  // The next measurement uses 24 frames per second: (33 - 41) / 2 = -4.
  for (int frame = 26; frame <= 50; ++frame) {
    TestClock::nowMs = frame * 40;
    r->UpdateClock();
  }
  // 47 - 4. The pause always reacts to the rate measured one interval earlier.
  EXPECT_EQ(r->pauseMs, 43);
}

TEST_F(ClockTest, RateIsFramesOverElapsedSeconds) {
  auto r = Make(&CreateEmptyEffect);
  for (int frame = 1; frame <= 7; ++frame) {
    TestClock::nowMs = frame * 150;
    r->UpdateClock();
  }
  // The frame at 1050 ms is the first to reach a full second. The six before it are divided by the
  // time that really passed, not by 1.
  EXPECT_FLOAT_EQ(r->framesPerSecond, 6.0f / 1.05f);
  EXPECT_EQ(r->lastRateTime, 1.05f);
  // The next one counts from there: three frames, then 1.2 seconds on.
  for (int frame = 1; frame <= 4; ++frame) {
    TestClock::nowMs = 1050 + frame * 300;
    r->UpdateClock();
  }
  EXPECT_FLOAT_EQ(r->framesPerSecond, 3.0f / 1.2f);
}

TEST_F(ClockTest, SlowFirstFrameMeasuresZero) {
  auto r = Make(&CreateEmptyEffect);
  TestClock::nowMs = 1500;
  r->UpdateClock();
  // No frame came before the measuring one, so the rate is 0 / 1.5. The pause still moves to 47,
  // from the starting rate of 50.
  EXPECT_EQ(r->framesPerSecond, 0.0f);
  EXPECT_EQ(r->pauseMs, 47);
  TestClock::nowMs = 2600;
  r->UpdateClock();
  EXPECT_EQ(r->pauseMs, 47) << "a previous rate of 0 adjusts nothing";
}

// A spell without frames (nobody could see them) is not measured as a rate:
// the pause that frames had settled on stays, where the gap read as a rate
// of a few frames a second would drop it to the floor.
TEST_F(ClockTest, AGapWithoutFramesIsNotMeasuredAfterARestart) {
  for (bool restart : {true, false}) {
    SCOPED_TRACE(restart ? "restarted" : "not restarted");
    TestClock::Install();
    auto r = Make(&CreateEmptyEffect);
    int64_t now = 0;
    // Steps the clock 33 ms per frame until at least the given time has passed, so 3000 gives 91
    // frames and ends at 3003.
    auto framesFor = [&](int64_t ms) {
      for (const int64_t end = now + ms; now < end;) {
        now += 33;
        TestClock::nowMs = now;
        r->UpdateClock();
      }
    };
    framesFor(3000);
    const int32_t settled = r->pauseMs;
    now += 1500;  // hidden
    if (restart) r->RestartRateMeasurement();
    if (restart) {
      // The first frame after the gap starts the measurement; the next
      // one, a second later, counts the 30 frames in between and no more.
      framesFor(33);
      const float restartedAt = r->lastRateTime;
      EXPECT_EQ(restartedAt, static_cast<float>(now * 0.001));
      framesFor(990);
      // Thirty frames cover 990 ms, just short of the second that a measurement needs; the frame
      // after them makes it 1023 ms.
      EXPECT_EQ(r->lastRateTime, restartedAt);
      EXPECT_EQ(r->frameCount, 30);
      framesFor(33);
      EXPECT_NEAR(r->framesPerSecond, 30 / 1.023, 0.001);
    }
    framesFor(3000);
    if (restart) {
      EXPECT_EQ(r->pauseMs, settled);
    } else {
      // Without the restart the first frame after the gap divides about 29 frames by about 2.5
      // seconds, near 12 a second, and the next measurement shortens the pause because of it.
      EXPECT_LT(r->pauseMs, settled - 10);
    }
  }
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
    // At 16384 neighbouring floats are 2^-9 = 0.001953125 apart, so 16384.001 and 16384.002 both
    // round to the first one above.
    EXPECT_EQ(r->time, 16384.0f + 0.001953125f) << ms;
  }
}

TEST_F(ClockTest, EachRendererCountsFromItsOwnStart) {
  TestClock::nowMs = 500;
  { auto first = Make(&CreateEmptyEffect); }
  TestClock::nowMs = 5000;
  auto second = Make(&CreateEmptyEffect);
  // A fresh measurement too.
  EXPECT_EQ(second->framesPerSecond, 50.0f);
  EXPECT_EQ(second->frameCount, 0);
  // Time is measured from 5000, the reading when this renderer was made, not from the earlier
  // renderer's start.
  EXPECT_EQ(second->time, 0.0f);
  TestClock::nowMs = 6000;
  second->UpdateClock();
  EXPECT_EQ(second->time, 1.0f);
  // Starting again keeps the start point taken.
  second->StartClock();
  // Had the second StartClock moved the start point to 6000, the time read here would be 0.
  second->UpdateClock();
  EXPECT_EQ(second->time, 1.0f);
}

// A counter whose rate and reading the test sets.
struct RateCounter {
  static inline int64_t frequency = 0;
  static inline int64_t now = 0;
  static int64_t Frequency() { return frequency; }
  static int64_t Counter() { return now; }
};

TEST_F(ClockTest, TimeIsWholeMillisecondsAtAnyCounterRate) {
  struct Case {
    int64_t frequency, start, delta, ms;
  } cases[] = {
      {1000, 0, 1234, 1234},
      {1000000, 5, 999999, 999},
      {1000000, 5, 1000000, 1000},
      {3579545, 123456789, 3579545 * 7 + 3579545 / 3, 7333},
      {3579545, 123456789, 3579544, 999},
      {10000000, 0, 12345678, 1234},
      {10000000, 0, 9999, 0},
      {24000000, 7000000000000, 24000000LL * 3600 + 23999, 3600000},
      // Ten thousand hours on a 10 MHz counter that started long ago: the
      // product delta * 1000 would not fit in 64 bits.
      {10000000, INT64_C(9000000000000000000), INT64_C(360000000000000), INT64_C(36000000000)},
      // No rate: the counter is read as milliseconds.
      {0, 1000, 2500, 2500},
      {1, 10, 7, 7000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frequency << " Hz, +" << c.delta);
    RateCounter::frequency = c.frequency;
    RateCounter::now = c.start;
    // Installed before Make, since construction takes the starting reading. Changing the source
    // afterwards would mix readings of two counters.
    SetPerformanceCounterSource({&RateCounter::Frequency, &RateCounter::Counter});
    auto r = Make(&CreateEmptyEffect);
    EXPECT_EQ(r->time, 0.0f);
    RateCounter::now = c.start + c.delta;
    r->UpdateClock();
    // Parts of a millisecond are dropped, not rounded: 999999 ticks at 1 MHz give 999 ms. The
    // division is done in double and narrowed once, so the floats can be compared exactly.
    EXPECT_EQ(r->time, static_cast<float>(static_cast<double>(c.ms) / 1000.0));
  }
}

}  // namespace
}  // namespace vorlash
