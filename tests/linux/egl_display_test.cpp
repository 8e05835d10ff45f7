// The EGL display and window config the saver takes, from an EGL of the
// test's own: Mesa's offers both platform extensions, desktop OpenGL, and
// its configs in one order, fewest depth and stencil bits first. Other
// drivers differ in each, and in what they leave unanswered. The rule
// itself is tested on made-up facts in vorlash_egl_config_test.
#include <gtest/gtest.h>

#include <EGL/egl.h>

#include <vector>

#include "platform/x11/egl_config.h"
#include "tests/linux/fake_gl_server.h"

namespace vorlash {
namespace {

using fake::server;

Display* const kDisplay = reinterpret_cast<Display*>(0x1234);

// Opens the display; answers whether it came, and checks that a refused
// one is left terminated.
bool Opens(const fake::Egl& egl, int screen = 0) {
  server = fake::Server{};
  server.egl = egl;
  void* const display = OpenEglDisplay(kDisplay, screen);
  if (display == nullptr) {
    EXPECT_EQ(server.egl.initialized, 0) << "a display that is not taken is terminated";
    return false;
  }
  EXPECT_EQ(display, fake::EglDisplay());
  return true;
}

TEST(EglDisplayTest, TheX11PlatformsDisplayForTheScreenWithDesktopGl) {
  ASSERT_TRUE(Opens(fake::Egl{}, 1));
  EXPECT_EQ(server.egl.screenAsked, 1);
  EXPECT_EQ(server.egl.boundApi, static_cast<unsigned>(EGL_OPENGL_API));
  EXPECT_EQ(server.egl.initialized, 1);
  CloseEglDisplay(fake::EglDisplay());
  EXPECT_EQ(server.egl.initialized, 0);
  EXPECT_EQ(server.egl.threadsReleased, 1);
  CloseEglDisplay(nullptr);
  EXPECT_EQ(server.egl.threadsReleased, 1) << "nothing to close";
}

TEST(EglDisplayTest, AnEglThatCannotDrawDesktopGlOnX11IsRefused) {
  struct Case {
    const char* what;
    void (*change)(fake::Egl&);
  } cases[] = {
      {"no platform extension", [](fake::Egl& e) { e.clientExtensions = "EGL_KHR_debug"; }},
      {"no X11 platform",
       [](fake::Egl& e) { e.clientExtensions = "EGL_EXT_platform_base EGL_KHR_platform_gbm"; }},
      {"the X11 platform alone", [](fake::Egl& e) { e.clientExtensions = "EGL_EXT_platform_x11"; }},
      {"no entry point", [](fake::Egl& e) { e.getPlatformDisplay = false; }},
      {"no display", [](fake::Egl& e) { e.display = false; }},
      {"not initialised", [](fake::Egl& e) { e.initializes = false; }},
      {"EGL 1.3", [](fake::Egl& e) { e.minor = 3; }},
      {"OpenGL ES only", [](fake::Egl& e) { e.clientApis = "OpenGL_ES"; }},
      {"the API refused", [](fake::Egl& e) { e.bindsApi = false; }},
  };
  for (const Case& c : cases) {
    fake::Egl egl;
    c.change(egl);
    EXPECT_FALSE(Opens(egl)) << c.what;
  }
}

constexpr int kWindowGl = EGL_WINDOW_BIT;
constexpr int kDesktopGl = EGL_OPENGL_BIT;

fake::Config Drawable(VisualID visual, int depth = 0, int stencil = 0) {
  fake::Config config{visual, kWindowGl, kDesktopGl, EGL_RGB_BUFFER};
  config.depthSize = depth;
  config.stencilSize = stencil;
  return config;
}

constexpr size_t kNoConfig = 0;

// The chosen config's place in the list, from 1, or kNoConfig; the visual
// that comes with it must be the config's.
size_t Chosen(std::vector<fake::Config> configs, VisualID preferred = 0) {
  server = fake::Server{};
  server.visuals = {fake::Visual{0x21}, fake::Visual{0x22}, fake::Visual{0x23}};
  server.visuals[2].depth = 32;
  server.egl.configs = std::move(configs);
  void* config = nullptr;
  XVisualInfo* visual = ChooseEglSaverConfig(fake::EglDisplay(), kDisplay, 0, preferred, &config);
  size_t place = kNoConfig;
  if (visual != nullptr) {
    place = reinterpret_cast<uintptr_t>(config);
    EXPECT_GE(place, 1u);
    if (place >= 1 && place <= server.egl.configs.size()) {
      EXPECT_EQ(visual->visualid, server.egl.configs[place - 1].visual);
    }
    XFree(visual);
  } else {
    EXPECT_EQ(config, nullptr) << "no config is handed back without its visual";
  }
  EXPECT_EQ(server.handedOut, 0) << "every visual list is freed";
  return place;
}

TEST(EglDisplayTest, TheConfigThatRanksFirstWhereverItStands) {
  fake::Config overlay = Drawable(0x21);
  overlay.level = 1;
  fake::Config unanswered = Drawable(0x21);
  unanswered.failing = EGL_DEPTH_SIZE;
  struct Case {
    const char* what;
    std::vector<fake::Config> configs;
    size_t expected;
  } cases[] = {
      {"one config", {Drawable(0x21)}, 1},
      {"the most bits first", {Drawable(0x21, 24, 8), Drawable(0x21, 24), Drawable(0x21)}, 3},
      {"depth before stencil", {Drawable(0x21, 16), Drawable(0x21, 0, 8)}, 2},
      {"stencil bits count", {Drawable(0x21, 0, 8), Drawable(0x21)}, 2},
      {"depth 24 before 32", {Drawable(0x23), Drawable(0x21, 24)}, 2},
      {"an overlay passed over", {overlay, Drawable(0x21, 24)}, 2},
      {"an attribute EGL does not answer counts as none", {unanswered, Drawable(0x21)}, 1},
      {"a visual the screen does not have passed over", {Drawable(0x77), Drawable(0x22, 24)}, 2},
      {"no config draws", {Drawable(0x77)}, kNoConfig},
      {"no configs", {}, kNoConfig},
  };
  for (const Case& c : cases) EXPECT_EQ(Chosen(c.configs), c.expected) << c.what;
  EXPECT_EQ(Chosen({Drawable(0x21), Drawable(0x22, 24, 8)}, 0x22), 2u) << "the preferred visual";
  // 0x23 is of depth 32 with 8-bit channels: alpha, which would let the
  // desktop show through the picture.
  EXPECT_EQ(Chosen({Drawable(0x23), Drawable(0x21, 24, 8)}, 0x23), 2u) << "an ARGB parent's visual";
  EXPECT_EQ(Chosen({Drawable(0x23)}, 0x23), 1u) << "alone, it still draws";
}

TEST(EglDisplayTest, NoConfigWhereEglOrXCannotList) {
  server = fake::Server{};
  server.egl.configsAnswer = false;
  server.egl.configs = {Drawable(0x21)};
  server.visuals = {fake::Visual{0x21}};
  void* config = nullptr;
  EXPECT_EQ(ChooseEglSaverConfig(fake::EglDisplay(), kDisplay, 0, 0, &config), nullptr);
  server.egl.configsAnswer = true;
  server.listsAnswer = false;
  EXPECT_EQ(ChooseEglSaverConfig(fake::EglDisplay(), kDisplay, 0, 0, &config), nullptr);
  EXPECT_EQ(config, nullptr);
}

}  // namespace
}  // namespace vorlash
