// X11Platform against a real X server (run_with_xvfb.sh provides one): the
// surfaces, their events and their end, as the host relies on them. A
// second connection plays the other programs on the desktop.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <EGL/egl.h>
#include <X11/Xatom.h>
#include <GL/glx.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/scrnsaver.h>

#include "platform/x11/egl_config.h"
#include "platform/x11/glx_visual.h"
#include "platform/linux/failure_report.h"
#include "platform/x11/monitor_covers.h"
#include "platform/x11/primary_output.h"
#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_platform.h"
#include "platform/x11/xlib.h"
#include "tests/support/no_settings.h"

// The RandR version the code under test is told, where a test sets one:
// Xvfb speaks 1.6 only.
int g_randrMajor = -1, g_randrMinor = -1;

extern "C" Status XRRQueryVersion(Display* display, int* major, int* minor) {
  using Query = Status (*)(Display*, int*, int*);
  static const auto real = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "XRRQueryVersion"));
  const Status answered = real(display, major, minor);
  if (answered && g_randrMajor >= 0) {
    *major = g_randrMajor;
    *minor = g_randrMinor;
  }
  return answered;
}

namespace vorlash {
namespace {

class X11PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    other_ = XOpenDisplay(nullptr);
    ASSERT_NE(other_, nullptr) << "needs an X server in DISPLAY";
  }
  void TearDown() override {
    if (other_ != nullptr) XCloseDisplay(other_);
  }

  // Polls until an event of the kind arrives; the other connection's
  // requests reach the server first.
  bool PollUntil(EventKind kind, Event* found) {
    XSync(other_, False);
    for (int attempt = 0; attempt < 2000; ++attempt) {
      if (const std::optional<Event> event = platform_.PollEvent()) {
        taken_.push_back(*event);
        if (event->kind == kind) {
          *found = *event;
          return true;
        }
      } else {
        platform_.SleepMs(1);
      }
    }
    return false;
  }

  // The platform's requests go out on a connection of its own, which the
  // server may read after the test's: what they do is waited for, 2 s by
  // default.
  template <typename Condition>
  bool Eventually(Condition condition, int milliseconds = 2000) {
    for (int attempt = 0; attempt < milliseconds / 5; ++attempt) {
      XSync(other_, False);
      if (condition()) return true;
      platform_.SleepMs(5);
    }
    return false;
  }

  // Everything still to come, once the server has answered all requests.
  void Drain() {
    XSync(other_, False);
    for (int i = 0; i < 50; ++i) {
      while (const std::optional<Event> event = platform_.PollEvent()) taken_.push_back(*event);
      platform_.SleepMs(2);
    }
  }

  Window MakeParent(int x, int y, unsigned width, unsigned height, unsigned border) {
    Window parent = XCreateSimpleWindow(other_, DefaultRootWindow(other_), x, y, width, height,
                                        border, 0, 0);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(other_, parent, CWOverrideRedirect, &attributes);
    XMapWindow(other_, parent);
    XSync(other_, False);
    return parent;
  }

  // Another program resizes the parent, and the platform hears of it.
  bool ResizeParent(Window parent, unsigned width, unsigned height) {
    XResizeWindow(other_, parent, width, height);
    XFlush(other_);
    Event resized{};
    return PollUntil(EventKind::SurfaceResized, &resized);
  }

  // A window's place and size as the server has them.
  struct Geometry {
    bool known = false;
    int x = -1, y = -1;
    unsigned int width = 0, height = 0, border = 0;
  };
  Geometry GeometryOf(Window window) {
    Geometry g;
    Window root = 0;
    unsigned int depth = 0;
    g.known = XGetGeometry(other_, window, &root, &g.x, &g.y, &g.width, &g.height, &g.border,
                           &depth) != 0;
    return g;
  }

  // A RandR monitor of the test's own, as a desktop with several has.
  void SetMonitor(const char* name, bool primary, int x, int y, int width, int height) {
    XRRMonitorInfo* monitor = XRRAllocateMonitor(other_, 0);
    ASSERT_NE(monitor, nullptr);
    monitor->name = XInternAtom(other_, name, False);
    monitor->primary = primary;
    monitor->x = x;
    monitor->y = y;
    monitor->width = width;
    monitor->height = height;
    monitor->mwidth = width / 4;
    monitor->mheight = height / 4;
    XRRSetMonitor(other_, DefaultRootWindow(other_), monitor);
    XRRFreeMonitors(monitor);
    XSync(other_, False);
  }
  void DeleteMonitor(const char* name) {
    XRRDeleteMonitor(other_, DefaultRootWindow(other_), XInternAtom(other_, name, False));
    XSync(other_, False);
  }

  // The window manager's close, from another program.
  void SendWmClose(Window window) {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(other_, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(other_, "WM_DELETE_WINDOW", False));
    XSendEvent(other_, window, False, NoEventMask, &close);
    XSync(other_, False);
  }

  NoSettings settings_;
  const char* argv_[2] = {"vorlash-saver", "/s"};
  X11Platform platform_{2, argv_, settings_};
  Display* other_ = nullptr;
  std::vector<Event> taken_;
};

TEST_F(X11PlatformTest, OneFullScreenSurfaceOverThePrimaryScreenWithGl) {
  ASSERT_EQ(platform_.CreateSurface(SurfaceKind::FullScreen, kNoWindow), SurfaceSetup::Created);
  const SurfaceSize size = platform_.Size();
  EXPECT_EQ(size.width, DisplayWidth(other_, DefaultScreen(other_)));
  EXPECT_EQ(size.height, DisplayHeight(other_, DefaultScreen(other_)));
  EXPECT_EQ(platform_.CreateSurface(SurfaceKind::FullScreen, kNoWindow), SurfaceSetup::Failed)
      << "one surface per process";
  ASSERT_EQ(platform_.CreateGl(), GlSetup::Ready);
  platform_.ShowSurface();
  platform_.Swap();
  platform_.DestroySurface();
  EXPECT_EQ(platform_.CreateSurface(SurfaceKind::FullScreen, kNoWindow), SurfaceSetup::Failed)
      << "nor while the GL context still holds the last one's window";
  platform_.ReleaseGl();
}

// RandR takes a primary monitor anywhere: the saver draws where it overlaps
// the X screen, and on the whole screen when it lies wholly off it.
TEST_F(X11PlatformTest, APrimaryMonitorCountsWhereItOverlapsTheScreen) {
  const int screen = DefaultScreen(other_);
  ASSERT_EQ(DisplayWidth(other_, screen), 640);
  ASSERT_EQ(DisplayHeight(other_, screen), 480);
  struct Case {
    int x, y, width, height;
    std::vector<int> expected;  // x, y, width, height
  } cases[] = {
      {100, 50, 200, 100, {100, 50, 200, 100}},  // inside: as it is
      {440, 0, 400, 300, {440, 0, 200, 300}},    // past the right edge
      {-100, -50, 300, 200, {0, 0, 200, 150}},   // before the top left corner
      {0, 300, 640, 300, {0, 300, 640, 180}},    // past the bottom
      {0, 0, 640, 1, {0, 0, 640, 1}},            // one row of pixels
      {10, 0, 1, 480, {10, 0, 1, 480}},          // one column of pixels
      {700, 0, 400, 300, {0, 0, 640, 480}},      // wholly off: the whole screen
      {0, -300, 640, 300, {0, 0, 640, 480}},     // touching the top edge only: the same
      {640, 0, 100, 100, {0, 0, 640, 480}},      // touching the right edge only: the same
  };
  for (const Case& c : cases) {
    SetMonitor("VORLASH_TEST_PRIMARY", true, c.x, c.y, c.width, c.height);
    const ScreenArea area = PrimaryScreenArea(other_, screen);
    DeleteMonitor("VORLASH_TEST_PRIMARY");
    EXPECT_EQ(std::vector<int>({area.x, area.y, area.width, area.height}), c.expected)
        << c.width << "x" << c.height << "+" << c.x << "+" << c.y;
  }
  // Monitors of which none is primary: the whole screen.
  SetMonitor("VORLASH_TEST_SIDE", false, 100, 50, 200, 100);
  const ScreenArea area = PrimaryScreenArea(other_, screen);
  DeleteMonitor("VORLASH_TEST_SIDE");
  EXPECT_EQ(std::vector<int>({area.x, area.y, area.width, area.height}),
            std::vector<int>({0, 0, 640, 480}));
}

// Monitors are RandR 1.5's: an older server's covers nothing beside the
// primary screen, and names no primary monitor.
TEST_F(X11PlatformTest, MonitorsCountFromRandr15On) {
  const int screen = DefaultScreen(other_);
  SetMonitor("VORLASH_TEST_MAIN", true, 0, 0, 320, 240);
  SetMonitor("VORLASH_TEST_SIDE", false, 320, 0, 320, 240);
  struct Case {
    int major, minor;
    size_t others;
    std::vector<int> primary;  // x, y, width, height
  } cases[] = {
      {1, 4, 0, {0, 0, 640, 480}},
      // The side monitor, and Xvfb's own monitor of the whole screen.
      {1, 5, 2, {0, 0, 320, 240}},
      {2, 0, 2, {0, 0, 320, 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("RandR " + std::to_string(c.major) + "." + std::to_string(c.minor));
    g_randrMajor = c.major;
    g_randrMinor = c.minor;
    const ScreenArea primary = PrimaryScreenArea(other_, screen);
    const std::vector<ScreenArea> others =
        OtherMonitorAreas(other_, screen, ScreenArea{0, 0, 320, 240});
    g_randrMajor = g_randrMinor = -1;
    EXPECT_EQ(std::vector<int>({primary.x, primary.y, primary.width, primary.height}), c.primary);
    EXPECT_EQ(others.size(), c.others);
  }
  DeleteMonitor("VORLASH_TEST_MAIN");
  DeleteMonitor("VORLASH_TEST_SIDE");
}

// The saver's covers on the root, each as "x,y,width,height", in any order.
std::vector<std::string> CoversOnTheRoot(Display* display) {
  std::vector<std::string> covers;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    return covers;
  }
  for (unsigned int i = 0; i < count; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name != nullptr &&
        std::string(name) == "SaverCover") {
      int x = 0, y = 0;
      unsigned int width = 0, height = 0, border = 0, depth = 0;
      XGetGeometry(display, children[i], &root, &x, &y, &width, &height, &border, &depth);
      XWindowAttributes attributes{};
      XGetWindowAttributes(display, children[i], &attributes);
      covers.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) +
                       "," + std::to_string(height) + (border != 0 ? " with a border" : "") +
                       (attributes.override_redirect ? "" : " managed"));
    }
    if (name != nullptr) XFree(name);
  }
  if (children != nullptr) XFree(children);
  std::sort(covers.begin(), covers.end());
  return covers;
}

// Every monitor but the primary one goes black under a cover of its own
// size, out of any window manager's hands, shown with the saver's window
// and gone with it. A monitor that
// shows part of the primary one only (a mirror) needs none; one that
// overlaps it only in part gets one, under the saver's window.
TEST_F(X11PlatformTest, TheOtherMonitorsGetCoversOfTheirSizeThatGoWithTheSurface) {
  SetMonitor("VORLASH_TEST_MAIN", true, 0, 0, 320, 240);
  SetMonitor("VORLASH_TEST_SIDE", false, 320, 0, 320, 240);
  SetMonitor("VORLASH_TEST_MIRROR", false, 0, 0, 160, 120);
  SetMonitor("VORLASH_TEST_MIRROR_EDGE", false, 160, 120, 160, 120);
  SetMonitor("VORLASH_TEST_OVERLAP", false, 160, 240, 320, 240);
  SetMonitor("VORLASH_TEST_PIXEL", false, 639, 479, 1, 1);
  ASSERT_EQ(platform_.CreateSurface(SurfaceKind::FullScreen, kNoWindow), SurfaceSetup::Created);
  EXPECT_EQ(CoversOnTheRoot(other_), std::vector<std::string>()) << "none before it is shown";
  platform_.ShowSurface();
  // The screen's own monitor, the whole screen, holds more than the primary.
  const std::vector<std::string> shown = {"0,0,640,480", "160,240,320,240", "320,0,320,240",
                                          "639,479,1,1"};
  Eventually([&] { return CoversOnTheRoot(other_) == shown; });
  EXPECT_EQ(CoversOnTheRoot(other_), shown);
  platform_.DestroySurface();
  Eventually([&] { return CoversOnTheRoot(other_).empty(); });
  EXPECT_EQ(CoversOnTheRoot(other_), std::vector<std::string>());
  for (const char* name : {"VORLASH_TEST_MAIN", "VORLASH_TEST_SIDE", "VORLASH_TEST_MIRROR",
                           "VORLASH_TEST_MIRROR_EDGE", "VORLASH_TEST_OVERLAP",
                           "VORLASH_TEST_PIXEL"}) {
    DeleteMonitor(name);
  }
}

// The visual rule over every visual of the screen, asked the long way: a
// double-buffered RGBA main-plane TrueColor or DirectColor visual, one
// without alpha bits first (the server's depth-32 visuals have them), then
// the preferred one, then depth 24, then TrueColor, then the fewest
// ancillary bits; the first of equals.
bool HasAlphaBits(const XVisualInfo& v) {
  return v.depth > __builtin_popcountl(v.red_mask | v.green_mask | v.blue_mask);
}

VisualID VisualByTheRule(Display* display, VisualID preferred) {
  XVisualInfo pattern{};
  pattern.screen = DefaultScreen(display);
  int count = 0;
  XVisualInfo* visuals = XGetVisualInfo(display, VisualScreenMask, &pattern, &count);
  auto config = [display](XVisualInfo* v, int attribute) {
    int value = 0;
    return glXGetConfig(display, v, attribute, &value) == 0 ? value : 0;
  };
  VisualID best = 0;
  long bestPenalty = 0;
  for (int i = 0; i < count; ++i) {
    XVisualInfo* v = &visuals[i];
    if (v->c_class != TrueColor && v->c_class != DirectColor) continue;
    if (!config(v, GLX_USE_GL) || !config(v, GLX_RGBA) || !config(v, GLX_DOUBLEBUFFER) ||
        config(v, GLX_LEVEL) != 0 || config(v, GLX_STEREO)) {
      continue;
    }
    const long penalty = (HasAlphaBits(*v) ? 1000000 : 0) +
                         (v->visualid != preferred ? 100000 : 0) + (v->depth != 24 ? 10000 : 0) +
                         (v->c_class != TrueColor ? 1000 : 0) + config(v, GLX_DEPTH_SIZE) +
                         config(v, GLX_STENCIL_SIZE) + config(v, GLX_ACCUM_RED_SIZE) +
                         config(v, GLX_AUX_BUFFERS);
    if (best == 0 || penalty < bestPenalty) {
      best = v->visualid;
      bestPenalty = penalty;
    }
  }
  XFree(visuals);
  return best;
}

TEST_F(X11PlatformTest, TheSaverVisualFollowsTheRuleWhateverIsPreferred) {
  // Each of the screen's visuals (among them a DirectColor one, and one that
  // cannot be drawn in double-buffered and so must be passed over), and an id
  // no visual has.
  XVisualInfo pattern{};
  pattern.screen = DefaultScreen(other_);
  int count = 0;
  XVisualInfo* visuals = XGetVisualInfo(other_, VisualScreenMask, &pattern, &count);
  ASSERT_NE(visuals, nullptr);
  std::vector<VisualID> ids = {VisualID{0x7fffffff}};
  bool singleBuffered = false, directColor = false;
  for (int i = 0; i < count; ++i) {
    int value = 1;
    singleBuffered |= glXGetConfig(other_, &visuals[i], GLX_DOUBLEBUFFER, &value) == 0 && value == 0;
    directColor |= visuals[i].c_class == DirectColor;
    ids.push_back(visuals[i].visualid);
  }
  XFree(visuals);
  ASSERT_TRUE(singleBuffered) << "the server offers no single-buffered visual to pass over";
  ASSERT_TRUE(directColor) << "the server offers no DirectColor visual";

  for (const VisualID preferred : ids) {
    XVisualInfo* chosen = ChooseSaverVisual(other_, DefaultScreen(other_), preferred);
    ASSERT_NE(chosen, nullptr) << std::hex << preferred;
    EXPECT_EQ(chosen->visualid, VisualByTheRule(other_, preferred)) << std::hex << preferred;
    XFree(chosen);
  }
}

// This run hid EGL's drivers from the EGL loader (the GLX run of this test).
bool EglHidden() { return std::getenv("__EGL_VENDOR_LIBRARY_FILENAMES") != nullptr; }

TEST_F(X11PlatformTest, TheContextIsEglsWhereEglHasADriverAndGlxsWhereNot) {
  ASSERT_EQ(platform_.CreateSurface(SurfaceKind::FullScreen, kNoWindow), SurfaceSetup::Created);
  ASSERT_EQ(platform_.CreateGl(), GlSetup::Ready);
  EXPECT_EQ(eglGetCurrentContext() != EGL_NO_CONTEXT, !EglHidden());
  EXPECT_EQ(glXGetCurrentContext() != nullptr, EglHidden());
  // Entry points beyond OpenGL 1.1 come from the API that made the context.
  const GlFunctionLookup lookup = platform_.GlFunctions();
  ASSERT_NE(lookup, nullptr);
  void* const expected =
      EglHidden() ? reinterpret_cast<void*>(glXGetProcAddressARB(
                        reinterpret_cast<const GLubyte*>("glBindBuffer")))
                  : reinterpret_cast<void*>(eglGetProcAddress("glBindBuffer"));
  EXPECT_NE(lookup("glBindBuffer"), nullptr);
  EXPECT_EQ(lookup("glBindBuffer"), expected);
  platform_.ShowSurface();
  platform_.Swap();
  platform_.DestroySurface();
  platform_.ReleaseGl();
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
  EXPECT_EQ(glXGetCurrentContext(), nullptr);
  EXPECT_EQ(platform_.GlFunctions(), nullptr) << "no context, no lookup";
}

// The visual rule over EGL's configs, asked the long way: a window config
// for desktop OpenGL whose X visual is TrueColor or DirectColor, one
// without alpha bits first, then the preferred visual, then depth 24, then TrueColor, then the fewest
// depth and stencil bits; the first of equals.
EGLConfig ConfigByTheRule(EGLDisplay egl, Display* display, VisualID preferred) {
  EGLint count = 0;
  eglGetConfigs(egl, nullptr, 0, &count);
  std::vector<EGLConfig> configs(static_cast<size_t>(count));
  eglGetConfigs(egl, configs.data(), count, &count);
  auto attribute = [egl](EGLConfig c, EGLint name) {
    EGLint value = 0;
    return eglGetConfigAttrib(egl, c, name, &value) ? value : 0;
  };
  EGLConfig best = nullptr;
  long bestPenalty = 0;
  for (EGLConfig c : configs) {
    if (!(attribute(c, EGL_SURFACE_TYPE) & EGL_WINDOW_BIT) ||
        !(attribute(c, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) ||
        attribute(c, EGL_COLOR_BUFFER_TYPE) != EGL_RGB_BUFFER || attribute(c, EGL_LEVEL) != 0) {
      continue;
    }
    XVisualInfo pattern{};
    pattern.screen = DefaultScreen(display);
    pattern.visualid = static_cast<VisualID>(attribute(c, EGL_NATIVE_VISUAL_ID));
    int found = 0;
    XVisualInfo* v = XGetVisualInfo(display, VisualScreenMask | VisualIDMask, &pattern, &found);
    if (v == nullptr) continue;
    const bool capable = v->c_class == TrueColor || v->c_class == DirectColor;
    const long penalty = (HasAlphaBits(*v) ? 1000000 : 0) +
                         (v->visualid != preferred ? 100000 : 0) + (v->depth != 24 ? 10000 : 0) +
                         (v->c_class != TrueColor ? 1000 : 0) + attribute(c, EGL_DEPTH_SIZE) +
                         attribute(c, EGL_STENCIL_SIZE);
    XFree(v);
    if (capable && (best == nullptr || penalty < bestPenalty)) {
      best = c;
      bestPenalty = penalty;
    }
  }
  return best;
}

TEST_F(X11PlatformTest, TheEglConfigFollowsTheRuleWhateverIsPreferred) {
  void* egl = OpenEglDisplay(other_, DefaultScreen(other_));
  if (EglHidden()) {
    EXPECT_EQ(egl, nullptr) << "EGL without a driver";
    return;
  }
  ASSERT_NE(egl, nullptr);
  // Each of the screen's visuals (EGL has configs for some of them only),
  // and an id no visual has.
  std::vector<VisualID> preferred = {VisualID{0x7fffffff}};
  XVisualInfo pattern{};
  pattern.screen = DefaultScreen(other_);
  int count = 0;
  XVisualInfo* visuals = XGetVisualInfo(other_, VisualScreenMask, &pattern, &count);
  ASSERT_NE(visuals, nullptr);
  for (int i = 0; i < count; ++i) preferred.push_back(visuals[i].visualid);
  XFree(visuals);
  for (const VisualID id : preferred) {
    void* config = nullptr;
    XVisualInfo* chosen = ChooseEglSaverConfig(egl, other_, DefaultScreen(other_), id, &config);
    ASSERT_NE(chosen, nullptr) << std::hex << id;
    EXPECT_EQ(config, ConfigByTheRule(static_cast<EGLDisplay>(egl), other_, id)) << std::hex << id;
    EGLint visual = 0;
    eglGetConfigAttrib(static_cast<EGLDisplay>(egl), config, EGL_NATIVE_VISUAL_ID, &visual);
    EXPECT_EQ(chosen->visualid, static_cast<VisualID>(visual)) << std::hex << id;
    XFree(chosen);
  }
  CloseEglDisplay(egl);
}

TEST_F(X11PlatformTest, TheWindowManagersCloseIsTheSystemClose) {
  ASSERT_EQ(platform_.CreateSurface(SurfaceKind::FullScreen, kNoWindow), SurfaceSetup::Created);
  SendWmClose(platform_.SurfaceWindow());
  Event found{};
  ASSERT_TRUE(PollUntil(EventKind::CloseRequested, &found));
  EXPECT_TRUE(found.systemCommand);
  EXPECT_EQ(taken_.size(), 1u);
}

TEST_F(X11PlatformTest, NothingArrivesOnceTheSurfaceIsDestroyed) {
  ASSERT_EQ(platform_.CreateSurface(SurfaceKind::FullScreen, kNoWindow), SurfaceSetup::Created);
  ASSERT_EQ(platform_.CreateGl(), GlSetup::Ready);
  platform_.ShowSurface();
  const Window window = platform_.SurfaceWindow();
  SendWmClose(window);

  platform_.DestroySurface();
  EXPECT_EQ(platform_.SurfaceWindow(), 0u);
  // The X window waits for the context, but its events are over.
  Drain();
  EXPECT_TRUE(taken_.empty()) << "the close went with the surface";
  platform_.Swap();  // still harmless while the context lives
  platform_.ReleaseGl();
  platform_.DestroySurface();
  Drain();
  EXPECT_TRUE(taken_.empty());
}

TEST_F(X11PlatformTest, APreviewFillsItsParentsInsideFollowsItsSizeAndGoesWithItOnce) {
  const Window parent = MakeParent(40, 30, 100, 80, 3);
  ASSERT_EQ(platform_.CreateSurface(SurfaceKind::Preview, parent), SurfaceSetup::Created);
  // The inside: the border is the parent's.
  EXPECT_EQ(platform_.Size().width, 100);
  EXPECT_EQ(platform_.Size().height, 80);
  ASSERT_EQ(platform_.CreateGl(), GlSetup::Ready);
  platform_.ShowSurface();

  ASSERT_TRUE(ResizeParent(parent, 150, 60));
  EXPECT_EQ(platform_.Size().width, 150);
  EXPECT_EQ(platform_.Size().height, 60);
  // One side at a time counts as much.
  ASSERT_TRUE(ResizeParent(parent, 120, 60));
  EXPECT_EQ(platform_.Size().width, 120);
  ASSERT_TRUE(ResizeParent(parent, 150, 90));
  ASSERT_TRUE(ResizeParent(parent, 150, 60));
  EXPECT_EQ(platform_.Size().height, 60);
  const Geometry g = GeometryOf(platform_.SurfaceWindow());
  ASSERT_TRUE(g.known);
  EXPECT_EQ(std::vector<unsigned>({g.width, g.height, g.border}), std::vector<unsigned>({150, 60, 0}));
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);

  XDestroyWindow(other_, parent);
  Event gone{};
  ASSERT_TRUE(PollUntil(EventKind::SurfaceGone, &gone));
  // Drawing into the vanished window stays harmless.
  platform_.Swap();
  platform_.ReleaseGl();
  platform_.DestroySurface();
  Drain();
  int gones = 0;
  for (const Event& event : taken_) gones += event.kind == EventKind::SurfaceGone;
  EXPECT_EQ(gones, 1);
}

// No window ends quietly; a number that names none is told on standard
// error (the end-to-end tests read it).
TEST_F(X11PlatformTest, ParentsThatNameNoWindowFail) {
  EXPECT_EQ(platform_.CreateSurface(SurfaceKind::Preview, 999999), SurfaceSetup::Failed);
  EXPECT_EQ(platform_.CreateSurface(SurfaceKind::Preview, kNoWindow), SurfaceSetup::Failed);
  EXPECT_EQ(platform_.CreateGl(), GlSetup::NoPixelFormat);
}

// However large the parent grows, the drawing window stops at 16384 a side,
// where the software rasterizer still draws (32767 crashed it).
TEST_F(X11PlatformTest, APreviewStopsAtTheLargestSideGlTakes) {
  const Window parent = MakeParent(0, 0, 20000, 300, 0);
  ASSERT_EQ(platform_.CreateSurface(SurfaceKind::Preview, parent), SurfaceSetup::Created);
  EXPECT_EQ(platform_.Size().width, 16384);
  EXPECT_EQ(platform_.Size().height, 300);
  platform_.ShowSurface();
  ASSERT_TRUE(ResizeParent(parent, 32767, 32767));
  EXPECT_EQ(platform_.Size().width, 16384);
  EXPECT_EQ(platform_.Size().height, 16384);
  const Geometry g = GeometryOf(platform_.SurfaceWindow());
  ASSERT_TRUE(g.known);
  EXPECT_EQ(std::vector<unsigned>({g.width, g.height}), std::vector<unsigned>({16384, 16384}));
  platform_.DestroySurface();
  XDestroyWindow(other_, parent);
  XSync(other_, False);
}

// A DirectColor window shows GL's pixels through its colormap, channel by
// channel: a preview in a DirectColor parent, whose visual it prefers, gets a
// linear ramp there, where an empty colormap showed every pixel black.
TEST_F(X11PlatformTest, ADirectColorSurfaceShowsItsPixelsThroughALinearRamp) {
  // At the screen's depth: 8 bits a channel at 24, 5, 6 and 5 at 16.
  XVisualInfo pattern{};
  pattern.screen = DefaultScreen(other_);
  pattern.c_class = DirectColor;
  pattern.depth = DefaultDepth(other_, pattern.screen);
  int count = 0;
  XVisualInfo* direct = XGetVisualInfo(
      other_, VisualScreenMask | VisualClassMask | VisualDepthMask, &pattern, &count);
  ASSERT_NE(direct, nullptr) << "Xvfb offers DirectColor at depth " << pattern.depth;
  XSetWindowAttributes attributes{};
  attributes.colormap =
      XCreateColormap(other_, DefaultRootWindow(other_), direct->visual, AllocNone);
  attributes.override_redirect = True;
  const Window parent = XCreateWindow(other_, DefaultRootWindow(other_), 0, 0, 64, 48, 0,
                                      direct->depth, InputOutput, direct->visual,
                                      CWColormap | CWBorderPixel | CWOverrideRedirect, &attributes);
  XMapWindow(other_, parent);
  XSync(other_, False);

  ASSERT_EQ(platform_.CreateSurface(SurfaceKind::Preview, parent), SurfaceSetup::Created);
  XWindowAttributes saver{};
  ASSERT_NE(XGetWindowAttributes(other_, platform_.SurfaceWindow(), &saver), 0);
  ASSERT_EQ(XVisualIDFromVisual(saver.visual), direct->visualid);
  // Black, a quarter red, half of each channel and white, as GL writes
  // them, each level shown as its share of full intensity.
  struct Channel {
    unsigned long mask;
    int shift;
    unsigned long top;  // the highest level
  };
  std::vector<Channel> channels;
  for (const unsigned long mask : {direct->red_mask, direct->green_mask, direct->blue_mask}) {
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    channels.push_back({mask, shift, mask >> shift});
  }
  const auto pixel = [&](double r, double g, double b) {
    const double shares[3] = {r, g, b};
    unsigned long value = 0;
    for (int c = 0; c < 3; ++c) {
      value |= static_cast<unsigned long>(shares[c] * channels[c].top) << channels[c].shift;
    }
    return value;
  };
  const unsigned long pixels[4] = {pixel(0, 0, 0), pixel(0.25, 0, 0), pixel(0.5, 0.5, 0.5),
                                   pixel(1, 1, 1)};
  XColor cells[4] = {};
  std::vector<unsigned short> expected;
  for (int i = 0; i < 4; ++i) {
    cells[i].pixel = pixels[i];
    for (const Channel& channel : channels) {
      const unsigned long level = (pixels[i] & channel.mask) >> channel.shift;
      expected.push_back(static_cast<unsigned short>(level * 65535u / channel.top));
    }
  }
  XQueryColors(other_, saver.colormap, cells, 4);
  std::vector<unsigned short> shown;
  for (const XColor& cell : cells) {
    shown.insert(shown.end(), {cell.red, cell.green, cell.blue});
  }
  // The server keeps only its bits_per_rgb of each value.
  const int kept = direct->bits_per_rgb;
  for (unsigned short& value : expected) value = static_cast<unsigned short>(value >> (16 - kept));
  for (unsigned short& value : shown) value = static_cast<unsigned short>(value >> (16 - kept));
  EXPECT_EQ(shown, expected) << "depth " << direct->depth;
  platform_.DestroySurface();
  XDestroyWindow(other_, parent);
  XFreeColormap(other_, attributes.colormap);
  XFree(direct);
  XSync(other_, False);
}

// On a screen whose own visual is DirectColor (Xvfb -cc 5, run by its own
// test entry), the full-screen window takes it, and its ramp shows only when
// installed: no window manager installs it for a window it does not manage.
TEST_F(X11PlatformTest, AFullScreenSurfaceOnADirectColorScreenInstallsItsRamp) {
  if (DefaultVisual(other_, DefaultScreen(other_))->c_class != DirectColor) {
    GTEST_SKIP() << "the screen's visual is not DirectColor";
  }
  ASSERT_EQ(platform_.CreateSurface(SurfaceKind::FullScreen, kNoWindow), SurfaceSetup::Created);
  XWindowAttributes saver{};
  ASSERT_NE(XGetWindowAttributes(other_, platform_.SurfaceWindow(), &saver), 0);
  EXPECT_FALSE(saver.map_installed);
  platform_.ShowSurface();
  Eventually([&] {
    return XGetWindowAttributes(other_, platform_.SurfaceWindow(), &saver) != 0 &&
           saver.map_installed;
  });
  ASSERT_NE(XGetWindowAttributes(other_, platform_.SurfaceWindow(), &saver), 0);
  EXPECT_EQ(saver.visual->c_class, DirectColor);
  EXPECT_TRUE(saver.map_installed);
  // Green at its highest level, at any depth: full green, where an empty
  // colormap shows black.
  XColor green{};
  green.pixel = saver.visual->green_mask;
  XQueryColors(other_, saver.colormap, &green, 1);
  EXPECT_EQ(std::vector<unsigned short>({green.red, green.green, green.blue}),
            std::vector<unsigned short>({0, 0xffff, 0}));
  platform_.DestroySurface();
  XSync(other_, False);
}

// What a window manager or a tool reads off the window: its name and class,
// and, full screen only, that it takes the manager's close as a message.
TEST_F(X11PlatformTest, TheWindowsNameClassAndCloseProtocol) {
  const Atom deleteWindow = XInternAtom(other_, "WM_DELETE_WINDOW", False);
  const Window parent = MakeParent(0, 0, 64, 48, 0);
  for (const SurfaceKind kind : {SurfaceKind::FullScreen, SurfaceKind::Preview}) {
    const bool fullScreen = kind == SurfaceKind::FullScreen;
    ASSERT_EQ(platform_.CreateSurface(kind, fullScreen ? kNoWindow : parent),
              SurfaceSetup::Created);
    const Window window = platform_.SurfaceWindow();
    // Read again until the properties the platform sent have all been set:
    // the name, the class and, full screen, the protocols.
    std::string name, resName, resClass;
    std::vector<Atom> taken;
    const auto read = [&] {
      name.clear(), resName.clear(), resClass.clear(), taken.clear();
      char* text = nullptr;
      if (XFetchName(other_, window, &text) != 0) name = text, XFree(text);
      XClassHint hint{};
      if (XGetClassHint(other_, window, &hint) != 0) {
        resName = hint.res_name, resClass = hint.res_class;
        XFree(hint.res_name), XFree(hint.res_class);
      }
      Atom* protocols = nullptr;
      int count = 0;
      if (XGetWMProtocols(other_, window, &protocols, &count) != 0) {
        taken.assign(protocols, protocols + count);
        XFree(protocols);
      }
      return !name.empty() && !resClass.empty() && (!fullScreen || !taken.empty());
    };
    Eventually(read);
    EXPECT_EQ(name, "SaverWindow");
    EXPECT_EQ(resName, "vorlash-saver");
    EXPECT_EQ(resClass, "OpenGL");
    EXPECT_EQ(taken, fullScreen ? std::vector<Atom>{deleteWindow} : std::vector<Atom>())
        << (fullScreen ? "full screen" : "preview");
    platform_.DestroySurface();
  }
  XDestroyWindow(other_, parent);
  XSync(other_, False);
}

// A preview into a root window is a background: out of any window manager's
// hands and below every other window. Into an ordinary parent it is a plain
// child, which a window manager never sees.
TEST_F(X11PlatformTest, APreviewIntoTheRootIsABackgroundAndIntoAParentAPlainChild) {
  const Window root = DefaultRootWindow(other_);
  const Window parent = MakeParent(0, 0, 64, 48, 0);
  for (const Window into : {root, parent}) {
    ASSERT_EQ(platform_.CreateSurface(SurfaceKind::Preview, into), SurfaceSetup::Created);
    const Window window = platform_.SurfaceWindow();
    platform_.ShowSurface();
    XWindowAttributes attributes{};
    // Mapped and, into the root, lowered under the test's parent.
    const auto shownAndStacked = [&] {
      if (XGetWindowAttributes(other_, window, &attributes) == 0 ||
          attributes.map_state != IsViewable) {
        return false;
      }
      if (into != root) return true;
      Window rootOf = 0, parentOf = 0, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(other_, root, &rootOf, &parentOf, &children, &count)) return false;
      const bool lowest = count > 0 && children[0] == window;
      XFree(children);
      return lowest;
    };
    EXPECT_TRUE(Eventually(shownAndStacked)) << (into == root ? "root" : "parent");
    EXPECT_EQ(attributes.override_redirect != 0, into == root)
        << (into == root ? "root" : "parent");
    platform_.DestroySurface();
  }
  XDestroyWindow(other_, parent);
  XSync(other_, False);
}

// While the saver runs, the server's own screen saver stays off however long
// the desktop is idle; once the saver is done, the server's comes on.
TEST_F(X11PlatformTest, TheServersOwnScreenSaverWaitsWhileTheSaverRuns) {
  int eventBase = 0, errorBase = 0;
  ASSERT_TRUE(XScreenSaverQueryExtension(other_, &eventBase, &errorBase));
  struct Restore {
    Display* display;
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    ~Restore() {
      XSetScreenSaver(display, timeout, interval, blanking, exposures);
      XForceScreenSaver(display, ScreenSaverReset);
      XSync(display, False);
    }
  } restore{other_};
  XGetScreenSaver(other_, &restore.timeout, &restore.interval, &restore.blanking,
                  &restore.exposures);
  XSetScreenSaver(other_, 1, 0, DontPreferBlanking, AllowExposures);
  XForceScreenSaver(other_, ScreenSaverReset);
  XSync(other_, False);
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  ASSERT_NE(info, nullptr);
  const Drawable root = DefaultRootWindow(other_);
  const auto queried = [&] { return XScreenSaverQueryInfo(other_, root, info) != 0; };

  platform_.SetScreenSaverRunning(true);
  EXPECT_TRUE(Eventually([&] { return queried() && info->idle >= 2500; }, 10000))
      << "idle " << info->idle;
  EXPECT_EQ(info->state, ScreenSaverOff) << "after " << info->idle << " ms idle";
  platform_.SetScreenSaverRunning(false);
  EXPECT_TRUE(Eventually([&] { return queried() && info->state == ScreenSaverOn; }, 10000))
      << "state " << info->state << " after " << info->idle << " ms idle";
  XFree(info);
}

// A shown cursor is the arrow, whatever cursor the parent has.
TEST_F(X11PlatformTest, AShownCursorIsTheArrow) {
  int eventBase = 0, errorBase = 0;
  ASSERT_TRUE(XFixesQueryExtension(other_, &eventBase, &errorBase));
  // The cursor image under the pointer, put at x, y of the root.
  const auto imageAt = [&](int x, int y) {
    XWarpPointer(other_, None, DefaultRootWindow(other_), 0, 0, 0, 0, x, y);
    XSync(other_, False);
    std::vector<unsigned long> pixels;
    if (XFixesCursorImage* image = XFixesGetCursorImage(other_)) {
      pixels.assign(image->pixels, image->pixels + image->width * image->height);
      pixels.insert(pixels.end(), {image->width, image->height, image->xhot, image->yhot});
      XFree(image);
    }
    return pixels;
  };
  const Window arrowWindow = MakeParent(100, 0, 20, 20, 0);
  const Cursor arrow = XCreateFontCursor(other_, XC_left_ptr);
  XDefineCursor(other_, arrowWindow, arrow);
  const std::vector<unsigned long> arrowImage = imageAt(110, 10);
  ASSERT_FALSE(arrowImage.empty());

  const Window parent = MakeParent(0, 0, 64, 48, 0);
  ASSERT_EQ(platform_.CreateSurface(SurfaceKind::Preview, parent), SurfaceSetup::Created);
  platform_.ShowCursor(true);
  platform_.ShowSurface();
  // Over the parent's own cursor until the preview is shown.
  EXPECT_TRUE(Eventually([&] { return imageAt(32, 24) == arrowImage; }));
  platform_.DestroySurface();
  XDestroyWindow(other_, parent);
  XDestroyWindow(other_, arrowWindow);
  XFreeCursor(other_, arrow);
  XSync(other_, False);
}

// Until its first frame the saver's window is black, not what lay beneath it.
TEST_F(X11PlatformTest, ASurfaceIsBlackUntilItsFirstFrame) {
  const Window parent = MakeParent(0, 0, 64, 48, 0);
  XSetWindowBackground(other_, parent, WhitePixel(other_, DefaultScreen(other_)));
  XClearWindow(other_, parent);
  XSync(other_, False);
  ASSERT_EQ(platform_.CreateSurface(SurfaceKind::Preview, parent), SurfaceSetup::Created);
  platform_.ShowSurface();
  XWindowAttributes saver{};
  Eventually([&] {
    return XGetWindowAttributes(other_, platform_.SurfaceWindow(), &saver) &&
           saver.map_state == IsViewable;
  });
  XImage* image = XGetImage(other_, parent, 32, 24, 1, 1, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(XGetPixel(image, 0, 0) & 0xffffffu, 0u);
  XDestroyImage(image);
  platform_.DestroySurface();
  XDestroyWindow(other_, parent);
  XSync(other_, False);
}

// A window that takes no drawing child is told too, not ended in silence.
TEST_F(X11PlatformTest, AParentThatRefusesTheSaversWindowIsTold) {
  XSetWindowAttributes none{};
  const Window inputOnly = XCreateWindow(other_, DefaultRootWindow(other_), 0, 0, 50, 40, 0, 0,
                                         InputOnly, CopyFromParent, 0, &none);
  XSync(other_, False);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(platform_.CreateSurface(SurfaceKind::Preview, inputOnly), SurfaceSetup::Failed);
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("cannot create the saver's window in 0x"), std::string::npos) << told;
  EXPECT_TRUE(FailureReported());
  XDestroyWindow(other_, inputOnly);
  XSync(other_, False);
}

// A trap answers for its own requests only: an error still in flight from an
// earlier one (on a window another program destroyed, say) must not make the
// next step look refused.
TEST_F(X11PlatformTest, AnErrorTrapCountsTheErrorsOfItsOwnRequestsOnly) {
  InstallQuietXHandlers();
  const Window gone = XCreateSimpleWindow(other_, DefaultRootWindow(other_), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(other_, gone);
  XMapWindow(other_, gone);  // BadWindow, not read yet
  {
    XErrorTrap trap(other_);
    XNoOp(other_);
    EXPECT_FALSE(trap.Failed());
  }
  XErrorTrap trap(other_);
  XMapWindow(other_, gone);
  EXPECT_TRUE(trap.Failed());
}

TEST_F(X11PlatformTest, TheForegroundWindowIsTheActiveOneOrNone) {
  const Atom active = XInternAtom(other_, "_NET_ACTIVE_WINDOW", False);
  XDeleteProperty(other_, DefaultRootWindow(other_), active);
  XSync(other_, False);
  EXPECT_EQ(platform_.ForegroundWindow(), kNoWindow);

  const Window parent = MakeParent(0, 0, 10, 10, 0);
  XChangeProperty(other_, DefaultRootWindow(other_), active, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&parent), 1);
  XSync(other_, False);
  EXPECT_EQ(platform_.ForegroundWindow(), static_cast<NativeWindow>(parent));
  // More than one window: the first is the active one.
  const unsigned long parentFirst[2] = {parent, DefaultRootWindow(other_)};
  XChangeProperty(other_, DefaultRootWindow(other_), active, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(parentFirst), 2);
  XSync(other_, False);
  EXPECT_EQ(platform_.ForegroundWindow(), static_cast<NativeWindow>(parent)) << "two windows";

  // Any program may set the property: one that is not a single window in
  // 32-bit format names none, and is never read past its end.
  const struct {
    const char* what;
    Atom type;
    int format;
    int count;
  } malformed[] = {
      {"a cardinal", XA_CARDINAL, 32, 1},
      {"no window", XA_WINDOW, 32, 0},
      {"two 16-bit halves", XA_WINDOW, 16, 2},
      {"one byte", XA_WINDOW, 8, 1},
  };
  const unsigned long values[2] = {parent, parent};
  for (const auto& row : malformed) {
    XChangeProperty(other_, DefaultRootWindow(other_), active, row.type, row.format,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(values), row.count);
    XSync(other_, False);
    EXPECT_EQ(platform_.ForegroundWindow(), kNoWindow) << row.what;
  }
  XDeleteProperty(other_, DefaultRootWindow(other_), active);
}

TEST_F(X11PlatformTest, NoPasswordServicesAndTheCommandLineQuotesThePath) {
  EXPECT_EQ(platform_.PasswordCheckOrNull(), nullptr);
  EXPECT_EQ(platform_.PasswordChangeOrNull(), nullptr);
  EXPECT_EQ(platform_.FullCommandLine(), "\"vorlash-saver\" /s");
}

}  // namespace
}  // namespace vorlash
