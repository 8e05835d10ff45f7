// The EGL side of the visual rule, on made-up configs and visuals, so that
// the configs no Mesa on Xvfb offers (pixmap-only, ES-only, luminance,
// overlay, on a PseudoColor or missing visual) are covered too.
#include <gtest/gtest.h>

#include <vector>

#include <EGL/egl.h>

#include "platform/x11/egl_config.h"
#include "platform/x11/xlib.h"

namespace vorlash {
namespace {

XVisualInfo Visual(VisualID id, int depth, int visualClass) {
  XVisualInfo visual{};
  visual.visualid = id;
  visual.depth = depth;
  visual.c_class = visualClass;
  return visual;
}

EglConfigFacts Drawable(VisualID visual, int depth = 0, int stencil = 0) {
  EglConfigFacts config;
  config.surfaceType = EGL_WINDOW_BIT | EGL_PBUFFER_BIT;
  config.renderableType = EGL_OPENGL_BIT | EGL_OPENGL_ES2_BIT;
  config.colorBufferType = EGL_RGB_BUFFER;
  config.visual = visual;
  config.depthSize = depth;
  config.stencilSize = stencil;
  return config;
}

const std::vector<XVisualInfo> kVisuals = {
    Visual(0x21, 24, TrueColor), Visual(0x22, 24, DirectColor), Visual(0x23, 32, TrueColor),
    Visual(0x24, 8, PseudoColor), Visual(0x25, 24, TrueColor)};

int Rank(const std::vector<EglConfigFacts>& configs, VisualID preferred) {
  return RankEglConfigs(configs, kVisuals.data(), static_cast<int>(kVisuals.size()), preferred);
}

TEST(EglConfigRule, ThePreferredVisualThenDepth24ThenTrueColorThenTheFewestBits) {
  const std::vector<EglConfigFacts> configs = {
      Drawable(0x21, 24, 8), Drawable(0x21, 16), Drawable(0x22), Drawable(0x23),
      Drawable(0x25, 0, 8),  Drawable(0x25)};
  struct Case {
    VisualID preferred;
    int expected;
  } cases[] = {
      {0x21, 1},   // its leanest config, not the first
      {0x22, 2},   // a DirectColor visual when it is the preferred one
      {0x23, 3},   // depth 32 when preferred
      {0x25, 5},   // the later of two visuals, its config without stencil
      {0x24, 5},   // a PseudoColor preference: depth 24 TrueColor, fewest bits
      {0x7fff, 5}, // no such visual: the same
  };
  for (const Case& c : cases) EXPECT_EQ(Rank(configs, c.preferred), c.expected) << std::hex << c.preferred;

  // The first config can win, and a later one must do better, not as well,
  // to take its place: EGL lists its configs best first.
  EXPECT_EQ(Rank({Drawable(0x25), Drawable(0x21), Drawable(0x25, 16)}, 0x25), 0);
  EXPECT_EQ(Rank({Drawable(0x21, 16), Drawable(0x25), Drawable(0x25)}, 0x25), 1);
}

TEST(EglConfigRule, OnlyWindowConfigsForDesktopGlInRgbOnTheMainPlaneOfAUsableVisual) {
  EglConfigFacts pixmapOnly = Drawable(0x21);
  pixmapOnly.surfaceType = EGL_PIXMAP_BIT;
  EglConfigFacts esOnly = Drawable(0x21);
  esOnly.renderableType = EGL_OPENGL_ES2_BIT;
  EglConfigFacts luminance = Drawable(0x21);
  luminance.colorBufferType = EGL_LUMINANCE_BUFFER;
  EglConfigFacts overlay = Drawable(0x21);
  overlay.level = 1;
  const EglConfigFacts pseudoColor = Drawable(0x24);
  const EglConfigFacts noSuchVisual = Drawable(0x99);
  const EglConfigFacts noVisual = Drawable(0);
  const std::vector<EglConfigFacts> unusable = {pixmapOnly,  esOnly,       luminance, overlay,
                                                pseudoColor, noSuchVisual, noVisual};
  EXPECT_EQ(Rank(unusable, 0x21), -1);
  EXPECT_EQ(Rank({}, 0x21), -1);
  // One usable config among them, with every ancillary bit, still wins.
  std::vector<EglConfigFacts> withOne = unusable;
  withOne.push_back(Drawable(0x25, 24, 8));
  EXPECT_EQ(Rank(withOne, 0x21), static_cast<int>(withOne.size()) - 1);
}

TEST(EglConfigRule, DesktopGlNeedsEgl14AndTheOpenGlApi) {
  struct Case {
    int major, minor;
    const char* apis;
    bool offers;
  } cases[] = {
      {1, 4, "OpenGL OpenGL_ES", true}, {1, 5, "OpenGL_ES OpenGL", true},
      {2, 0, "OpenGL", true},           {1, 3, "OpenGL", false},
      {0, 9, "OpenGL", false},          {1, 5, "OpenGL_ES", false},
      {1, 5, "OpenVG", false},          {1, 5, nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EglOffersDesktopGl(c.major, c.minor, c.apis), c.offers)
        << c.major << "." << c.minor << " " << (c.apis ? c.apis : "(null)");
  }
}

TEST(EglConfigRule, WordsOfAnExtensionStringAreWholeWords) {
  const char* list = "EGL_EXT_platform_base EGL_EXT_platform_x11_extra EGL_KHR_x EGL_EXT_platform_x11";
  EXPECT_TRUE(HasWord(list, "EGL_EXT_platform_base"));   // first
  EXPECT_TRUE(HasWord(list, "EGL_EXT_platform_x11"));    // last, after a longer one
  EXPECT_TRUE(HasWord(list, "EGL_KHR_x"));
  EXPECT_FALSE(HasWord(list, "EGL_EXT_platform"));       // a prefix only
  EXPECT_FALSE(HasWord(list, "platform_base"));          // a suffix only
  EXPECT_FALSE(HasWord("EGL_EXT_platform_x11_extra", "EGL_EXT_platform_x11"));
  EXPECT_FALSE(HasWord(nullptr, "EGL_KHR_x"));
  EXPECT_FALSE(HasWord("", "EGL_KHR_x"));
}

}  // namespace
}  // namespace vorlash
