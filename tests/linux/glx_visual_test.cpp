// The saver's GLX visual, chosen from visual lists of the test's own: a
// real server offers one fixed list (Xvfb's first visual, say, is never the
// best), so the choice's order and its failures are shown here. The real
// server's visuals are tested in vorlash_x11_platform_test.
#include <gtest/gtest.h>

#include <GL/glx.h>

#include <set>
#include <vector>

#include "platform/x11/glx_visual.h"
#include "tests/linux/fake_gl_server.h"

namespace {

using FakeVisual = vorlash::fake::Visual;
using vorlash::fake::server;

FakeVisual Visual(VisualID id) { return FakeVisual{id}; }

constexpr VisualID kNone = 0;

// The chosen visual's id, or kNone.
VisualID Chosen(std::vector<FakeVisual> visuals, VisualID preferred) {
  server = vorlash::fake::Server{};
  server.visuals = std::move(visuals);
  XVisualInfo* chosen = vorlash::ChooseSaverVisual(nullptr, 0, preferred);
  VisualID id = kNone;
  if (chosen != nullptr) {
    id = chosen->visualid;
    XFree(chosen);
  }
  EXPECT_EQ(server.handedOut, 0) << "every visual list is freed";
  return id;
}

template <typename Change>
FakeVisual With(VisualID id, Change change) {
  FakeVisual v = Visual(id);
  change(v);
  return v;
}

TEST(GlxVisualTest, TheBestCapableVisualByTheRule) {
  const FakeVisual stencil = With(9, [](FakeVisual& v) { v.stencilSize = 8; });
  struct Case {
    const char* what;
    std::vector<FakeVisual> visuals;
    VisualID expected;
  } cases[] = {
      {"the first is the best", {Visual(1), stencil}, 1},
      {"the last is the best", {stencil, Visual(2)}, 2},
      {"fewer depth and stencil bits",
       {With(1, [](FakeVisual& v) { v.depthSize = 16; v.stencilSize = 8; }),
        With(2, [](FakeVisual& v) { v.depthSize = 20; })}, 2},
      {"fewer accumulation and auxiliary bits",
       {With(1, [](FakeVisual& v) { v.accumRedSize = 8; v.auxBuffers = 4; }),
        With(2, [](FakeVisual& v) { v.depthSize = 10; })}, 2},
      {"fewer stencil and accumulation bits",
       {With(1, [](FakeVisual& v) { v.stencilSize = 8; v.accumRedSize = 4; }),
        With(2, [](FakeVisual& v) { v.depthSize = 10; })}, 2},
      {"depth 24 first", {With(1, [](FakeVisual& v) { v.depth = 32; }), stencil}, 9},
      {"TrueColor first", {With(1, [](FakeVisual& v) { v.visualClass = DirectColor; }), stencil}, 9},
      {"DirectColor where nothing else draws",
       {With(1, [](FakeVisual& v) { v.visualClass = DirectColor; })}, 1},
      {"an attribute GLX does not answer counts as none",
       {With(1, [](FakeVisual& v) { v.failing = GLX_DEPTH_SIZE; }), Visual(2)}, 1},
      {"nothing of another screen", {With(1, [](FakeVisual& v) { v.screen = 1; }), stencil}, 9},
  };
  for (const Case& c : cases) EXPECT_EQ(Chosen(c.visuals, kNone), c.expected) << c.what;
}

TEST(GlxVisualTest, VisualsTheSaverCannotDrawOnArePassedOver) {
  const FakeVisual fallback = With(9, [](FakeVisual& v) { v.stencilSize = 8; });
  struct Case {
    const char* what;
    FakeVisual visual;
  } cases[] = {
      {"PseudoColor", With(1, [](FakeVisual& v) { v.visualClass = PseudoColor; })},
      {"StaticGray", With(1, [](FakeVisual& v) { v.visualClass = StaticGray; })},
      {"single-buffered", With(1, [](FakeVisual& v) { v.doubleBuffer = 0; })},
      {"an overlay", With(1, [](FakeVisual& v) { v.level = 1; })},
      {"stereo", With(1, [](FakeVisual& v) { v.stereo = 1; })},
      {"no answer whether it is double-buffered",
       With(1, [](FakeVisual& v) { v.failing = GLX_DOUBLEBUFFER; })},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Chosen({c.visual, fallback}, kNone), 9u) << c.what;
    EXPECT_EQ(Chosen({c.visual, fallback}, 1), 9u) << c.what << ", preferred";
    EXPECT_EQ(Chosen({c.visual}, kNone), kNone) << c.what << ", alone";
  }
}

// The preferred visual needs no conversion: it wins when it can draw, and
// then GLX is asked about it alone, as a server may offer hundreds.
TEST(GlxVisualTest, APreferredVisualThatCanDrawWinsAndIsAskedAlone) {
  const std::vector<FakeVisual> visuals = {
      Visual(1),
      With(2, [](FakeVisual& v) {
        v.depth = 30;  // ten bits a channel, no alpha
        v.redMask = 0x3ff00000;
        v.greenMask = 0xffc00;
        v.blueMask = 0x3ff;
        v.visualClass = DirectColor;
        v.depthSize = 24;
      }),
      With(3, [](FakeVisual& v) { v.stencilSize = 8; })};
  for (const VisualID preferred : {1u, 2u, 3u}) {
    EXPECT_EQ(Chosen(visuals, preferred), preferred);
    EXPECT_EQ(server.asked, std::set<VisualID>({preferred})) << preferred;
  }
  // One that is not on the list: the best of all.
  EXPECT_EQ(Chosen(visuals, 77), 1u);
}

// A depth-32 visual of 8-bit channels has alpha, which a compositor blends
// the window by: a picture drawn there would be see-through. Any visual
// without alpha comes first, the parent's own included.
TEST(GlxVisualTest, AVisualWithAlphaOnlyWhereNothingElseDraws) {
  const auto argb = [](VisualID id) { return With(id, [](FakeVisual& v) { v.depth = 32; }); };
  const FakeVisual stencil = With(9, [](FakeVisual& v) { v.stencilSize = 8; });
  struct Case {
    const char* what;
    std::vector<FakeVisual> visuals;
    VisualID preferred;
    VisualID expected;
  } cases[] = {
      {"an ARGB parent's own visual", {argb(1), stencil}, 1, 9},
      {"an ARGB visual with fewer bits", {argb(1), stencil}, kNone, 9},
      {"a DirectColor one without alpha",
       {argb(1), With(2, [](FakeVisual& v) { v.visualClass = DirectColor; })}, 1, 2},
      {"alone, it still draws", {argb(1)}, 1, 1},
      {"the best of several with alpha",
       {With(1, [](FakeVisual& v) { v.depth = 32; v.depthSize = 24; }), argb(2)}, kNone, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Chosen(c.visuals, c.preferred), c.expected) << c.what;
  EXPECT_TRUE(vorlash::VisualHasAlpha(XVisualInfo{nullptr, 1, 0, 32, TrueColor, 0xff0000, 0xff00,
                                                  0xff, 256, 8}));
  EXPECT_FALSE(vorlash::VisualHasAlpha(XVisualInfo{nullptr, 1, 0, 24, TrueColor, 0xff0000, 0xff00,
                                                   0xff, 256, 8}));
  EXPECT_FALSE(vorlash::VisualHasAlpha(XVisualInfo{nullptr, 1, 0, 16, TrueColor, 0xf800, 0x7e0,
                                                   0x1f, 64, 6}))
      << "5-6-5";
}

TEST(GlxVisualTest, NoGlxOrNoVisualsChooseNone) {
  server = vorlash::fake::Server{};
  server.glx = false;
  server.visuals = {Visual(1)};
  EXPECT_EQ(vorlash::ChooseSaverVisual(nullptr, 0, kNone), nullptr) << "no GLX";
  server = vorlash::fake::Server{};
  server.listsAnswer = false;
  EXPECT_EQ(vorlash::ChooseSaverVisual(nullptr, 0, kNone), nullptr) << "no visual list";
  EXPECT_EQ(Chosen({}, kNone), kNone) << "no visuals";
}

}  // namespace
