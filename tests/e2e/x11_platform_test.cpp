// X11Platform against a real X server (run_with_xvfb.sh provides one): what
// the host relies on in the order of messages, in window creation and
// destruction, and in the pixel-format answers. A second connection plays
// the other programs on the desktop.
#include <gtest/gtest.h>

#include <vector>

#include <X11/Xatom.h>

#include "platform/x11/x11_platform.h"
#include "platform/x11/xlib.h"

namespace vorlash {
namespace {

std::vector<Message> g_received;

intptr_t RecordingProcedure(const Message& message) {
  g_received.push_back(message);
  return 0;
}

class NoSettings : public SettingsStore {
 public:
  bool OpenKey(const char*, SettingsKey*) override { return false; }
  bool QueryValue(SettingsKey, const char*, unsigned char*, uint32_t*) override { return false; }
  bool CreateKey(const char*, SettingsKey*) override { return false; }
  bool SetDwordValue(SettingsKey, const char*, uint32_t) override { return false; }
  void CloseKey(SettingsKey) override {}
};

int CountKind(MessageKind kind) {
  int count = 0;
  for (const Message& m : g_received) count += m.kind == kind ? 1 : 0;
  return count;
}

class X11PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_received.clear();
    other_ = XOpenDisplay(nullptr);
    ASSERT_NE(other_, nullptr) << "needs an X server in DISPLAY";
    ASSERT_TRUE(platform_.RegisterSaverClass(&RecordingProcedure));
  }
  void TearDown() override {
    if (other_ != nullptr) XCloseDisplay(other_);
  }

  // Takes messages off the queue, dispatching them, until one of the kind
  // arrives; the other connection's requests reach the server first.
  bool PeekUntil(MessageKind kind, Message* found) {
    XSync(other_, False);
    for (int attempt = 0; attempt < 2000; ++attempt) {
      Message message{};
      if (platform_.PeekNextMessage(&message)) {
        taken_.push_back(message);
        if (message.kind != MessageKind::Quit) platform_.DispatchToWindow(message);
        if (message.kind == kind) {
          *found = message;
          return true;
        }
      } else {
        platform_.SleepMs(1);
      }
    }
    return false;
  }

  // Everything still queued, once the server has answered all requests.
  void Drain() {
    XSync(other_, False);
    Message message{};
    for (int i = 0; i < 50; ++i) {
      while (platform_.PeekNextMessage(&message)) {
        taken_.push_back(message);
        if (message.kind != MessageKind::Quit) platform_.DispatchToWindow(message);
      }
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

  NoSettings settings_;
  const char* argv_[2] = {"vorlash-saver", "/s"};
  X11Platform platform_{2, argv_, settings_};
  Display* other_ = nullptr;
  std::vector<Message> taken_;
};

TEST_F(X11PlatformTest, CreateReachesTheProcedureBeforeCreationAnswers) {
  const WindowHandle window = platform_.CreateSaverWindow(SaverWindowSpec{false, 0, 0, 0, 64, 48});
  ASSERT_NE(window, kNoWindow);
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].kind, MessageKind::Create);
  EXPECT_EQ(g_received[0].window, window);
  // One saver window per process.
  EXPECT_EQ(platform_.CreateSaverWindow(SaverWindowSpec{false, 0, 0, 0, 8, 8}), kNoWindow);
}

TEST_F(X11PlatformTest, TheFormatIsTheWindowsVisualAndOnlyThatOneApplies) {
  const WindowHandle window = platform_.CreateSaverWindow(SaverWindowSpec{false, 0, 0, 0, 64, 48});
  DeviceContext dc = platform_.AcquireDeviceContext(window);
  ASSERT_NE(dc, nullptr);
  const PixelFormatRequest request;
  const int format = platform_.ChooseFormat(dc, request);
  ASSERT_NE(format, 0);
  EXPECT_EQ(platform_.CreateGlContext(dc), nullptr) << "no context before the format is set";

  PixelFormatRequest colourIndex;
  colourIndex.rgba = false;
  EXPECT_EQ(platform_.ChooseFormat(dc, colourIndex), 0);
  EXPECT_FALSE(platform_.ApplyFormat(dc, format + 1, request));
  EXPECT_FALSE(platform_.ApplyFormat(dc, format, colourIndex));
  ASSERT_TRUE(platform_.ApplyFormat(dc, format, request));

  GlContext context = platform_.CreateGlContext(dc);
  ASSERT_NE(context, nullptr);
  platform_.MakeGlCurrent(dc, context);
  platform_.SwapFrameBuffers(dc);
  platform_.MakeGlCurrent(nullptr, nullptr);
  platform_.ReleaseDeviceContext(window, dc);
  platform_.DeleteGlContext(context);
}

TEST_F(X11PlatformTest, PostedMessagesComeFirstThenTheQuitThenXEvents) {
  const WindowHandle window = platform_.CreateSaverWindow(SaverWindowSpec{false, 0, 0, 0, 64, 48});
  ASSERT_NE(window, kNoWindow);
  // The window manager's close, from another program.
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = static_cast<Window>(window);
  close.xclient.message_type = XInternAtom(other_, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(other_, "WM_DELETE_WINDOW", False));
  XSendEvent(other_, static_cast<Window>(window), False, NoEventMask, &close);
  XSync(other_, False);

  platform_.PostToWindow(window, MessageKind::Other, 11, 0);
  platform_.PostQuit(0);
  platform_.PostToWindow(window, MessageKind::Other, 12, 0);

  Message found{};
  ASSERT_TRUE(PeekUntil(MessageKind::SysCommand, &found));
  ASSERT_EQ(taken_.size(), 4u);
  EXPECT_EQ(taken_[0].wParam, 11u);
  EXPECT_EQ(taken_[1].wParam, 12u);
  EXPECT_EQ(taken_[2].kind, MessageKind::Quit);
  EXPECT_EQ(found.wParam, kScClose);
}

TEST_F(X11PlatformTest, DefaultHandlingTurnsTheCloseCommandIntoDestruction) {
  const WindowHandle window = platform_.CreateSaverWindow(SaverWindowSpec{false, 0, 0, 0, 64, 48});
  platform_.DefaultHandling(Message{window, MessageKind::SysCommand, kScClose, 0, 0});
  Message close{};
  ASSERT_TRUE(platform_.PeekNextMessage(&close));
  EXPECT_EQ(close.kind, MessageKind::Close);
  EXPECT_EQ(CountKind(MessageKind::Destroy), 0);
  platform_.DefaultHandling(close);
  EXPECT_EQ(CountKind(MessageKind::Destroy), 1);
  EXPECT_EQ(platform_.DefaultHandling(Message{window, MessageKind::KeyDown, 0, 0, 0}), 0);
}

TEST_F(X11PlatformTest, DestroyArrivesOnceDuringDestructionAndNothingAfterIt) {
  const WindowHandle window = platform_.CreateSaverWindow(SaverWindowSpec{false, 0, 0, 0, 64, 48});
  DeviceContext dc = platform_.AcquireDeviceContext(window);
  platform_.ShowSaverWindow(window, 10);
  platform_.PostToWindow(window, MessageKind::Close, 0, 0);

  platform_.DestroySaverWindow(window);
  ASSERT_FALSE(g_received.empty());
  EXPECT_EQ(g_received.back().kind, MessageKind::Destroy);
  platform_.PostToWindow(window, MessageKind::Other, 0, 0);  // too late: dropped
  EXPECT_EQ(platform_.SendToWindow(window, MessageKind::Other, 0, 0), 0);
  platform_.ReleaseDeviceContext(window, dc);  // the X window goes now
  platform_.DestroySaverWindow(window);

  Drain();
  EXPECT_EQ(CountKind(MessageKind::Destroy), 1);
  EXPECT_EQ(CountKind(MessageKind::Close), 0) << "the queued close went with the window";
  EXPECT_EQ(CountKind(MessageKind::Other), 0);
}

TEST_F(X11PlatformTest, APreviewGoesWithItsParentWithOneDestroy) {
  const Window parent = MakeParent(40, 30, 100, 80, 3);
  WindowRect rect{};
  ASSERT_TRUE(platform_.QueryWindowRect(parent, &rect));
  // The outer rectangle, border included.
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.top, 30);
  EXPECT_EQ(rect.right, 146);
  EXPECT_EQ(rect.bottom, 116);

  const WindowHandle child = platform_.CreateSaverWindow(
      SaverWindowSpec{true, parent, 0, 0, rect.right - rect.left, rect.bottom - rect.top});
  ASSERT_NE(child, kNoWindow);
  DeviceContext dc = platform_.AcquireDeviceContext(child);
  const PixelFormatRequest request;
  ASSERT_TRUE(platform_.ApplyFormat(dc, platform_.ChooseFormat(dc, request), request));
  GlContext context = platform_.CreateGlContext(dc);
  platform_.MakeGlCurrent(dc, context);
  platform_.ShowSaverWindow(child, 10);

  XDestroyWindow(other_, parent);
  Message destroy{};
  ASSERT_TRUE(PeekUntil(MessageKind::Destroy, &destroy));
  EXPECT_EQ(destroy.window, child);
  // Drawing into the vanished window stays harmless.
  platform_.SwapFrameBuffers(dc);
  platform_.MakeGlCurrent(nullptr, nullptr);
  platform_.ReleaseDeviceContext(child, dc);
  platform_.DeleteGlContext(context);
  Drain();
  EXPECT_EQ(CountKind(MessageKind::Destroy), 1);
}

TEST_F(X11PlatformTest, NumbersThatNameNoWindowFailQuietly) {
  WindowRect rect{1, 2, 3, 4};
  EXPECT_FALSE(platform_.QueryWindowRect(999999, &rect));
  EXPECT_FALSE(platform_.QueryWindowRect(kNoWindow, &rect));
  EXPECT_EQ(platform_.CreateSaverWindow(SaverWindowSpec{true, 999999, 0, 0, 10, 10}), kNoWindow);
  EXPECT_EQ(platform_.CreateSaverWindow(SaverWindowSpec{true, kNoWindow, 0, 0, 10, 10}),
            kNoWindow);
  EXPECT_TRUE(g_received.empty());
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
  EXPECT_EQ(platform_.ForegroundWindow(), static_cast<WindowHandle>(parent));
  XDeleteProperty(other_, DefaultRootWindow(other_), active);
}

TEST_F(X11PlatformTest, ThePrimaryScreenIsTheServersOnlyScreen) {
  int32_t width = 0, height = 0;
  platform_.PrimaryScreenSize(&width, &height);
  EXPECT_EQ(width, DisplayWidth(other_, DefaultScreen(other_)));
  EXPECT_EQ(height, DisplayHeight(other_, DefaultScreen(other_)));
}

TEST_F(X11PlatformTest, NoPasswordLibrariesAndTheCommandLineQuotesThePath) {
  EXPECT_TRUE(platform_.IsNtFamily());
  EXPECT_EQ(platform_.LoadSystemLibrary("PASSWORD.CPL"), nullptr);
  EXPECT_EQ(platform_.LoadSystemLibrary("MPR.DLL"), nullptr);
  EXPECT_EQ(platform_.FullCommandLine(), "\"vorlash-saver\" /s");
}

}  // namespace
}  // namespace vorlash
