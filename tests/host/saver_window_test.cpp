#include <gtest/gtest.h>

#include "host/saver_window.h"
#include "tests/host/host_fixture.h"

namespace vorlash {
namespace {

using testing::HostTest;

// Records frames into the platform's log, and can act during a frame.
class RecordingRenderer : public FrameRenderer {
 public:
  static testing::FakePlatform* platform;
  static int32_t width, height;
  static int framesBeforeClose;
  static std::vector<uint32_t> flags;

  bool RenderFrame(uint32_t frameFlags) override {
    platform->log.push_back("RenderFrame");
    flags.push_back(frameFlags);
    if (--framesBeforeClose == 0) {
      // A key press during the frame, handled on the next turn.
      platform->Queue(MessageKind::KeyDown, 'Q');
    }
    return true;
  }
  int32_t PauseMs() const override { return 41; }
  ~RecordingRenderer() override { platform->log.push_back("~Renderer"); }
};
testing::FakePlatform* RecordingRenderer::platform = nullptr;
int32_t RecordingRenderer::width = 0;
int32_t RecordingRenderer::height = 0;
int RecordingRenderer::framesBeforeClose = 0;
std::vector<uint32_t> RecordingRenderer::flags;

FrameRenderer* CreateRecording(int32_t w, int32_t h) {
  RecordingRenderer::width = w;
  RecordingRenderer::height = h;
  RecordingRenderer::platform->log.push_back("CreateRenderer");
  return new RecordingRenderer();
}

class SaverWindowTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    RecordingRenderer::platform = &platform;
    RecordingRenderer::framesBeforeClose = 3;
    RecordingRenderer::flags.clear();
  }
  std::vector<std::string> Without(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : platform.log)
      if (e.rfind(prefix, 0) != 0) out.push_back(e);
    return out;
  }
};

TEST_F(SaverWindowTest, FullScreenRunsToCloseInOrder) {
  RunSaverWindow(platform, kNoWindow, 5, &CreateRecording);
  const std::vector<std::string> expected = {
      "RegisterSaverClass",
      "PrimaryScreenSize",
      "CreateSaverWindow popup parent=0 0,0 1280x1024",
      "Default Create",
      "SetScreenSaverRunning 1",
      "AcquireDeviceContext",
      "ChooseFormat v1 bits32 double window opengl rgba",
      "ApplyFormat 7",
      "CreateGlContext",
      "MakeGlCurrent context",
      "CreateRenderer",
      "ShowSaverWindow 5",
      "RenderFrame", "Swap", "Sleep 41",
      "RenderFrame", "Swap", "Sleep 41",
      "RenderFrame", "Swap", "Sleep 41",
      "Peek KeyDown", "Dispatch KeyDown", "Post Close", "Default KeyDown",
      "Peek Close", "Dispatch Close", "DestroySaverWindow", "PostQuit 0", "Default Destroy",
      "Peek Quit",
      "~Renderer",
      "MakeGlCurrent none",
      "ReleaseDeviceContext",
      "DeleteGlContext",
      "SetScreenSaverRunning 0",
  };
  EXPECT_EQ(platform.log, expected);
  EXPECT_EQ(RecordingRenderer::width, 1280);
  EXPECT_EQ(RecordingRenderer::height, 1024);
  EXPECT_FALSE(platform.screenSaverRunning);
}

TEST_F(SaverWindowTest, EveryQueuedMessageBeforeTheNextFrame) {
  g_runMode = Preview;
  platform.windows[77] = {100, 200, 252, 312};
  RecordingRenderer::framesBeforeClose = -1;
  // Ten messages already queued when the loop starts, then a close.
  platform.saverWindow = platform.nextWindow;
  for (int i = 0; i < 10; ++i) platform.Queue(MessageKind::Other, i);
  platform.Queue(MessageKind::Close);
  RunSaverWindow(platform, 77, 1, &CreateRecording);
  EXPECT_EQ(platform.Count("RenderFrame"), 0) << "no frame while messages are pending";
  EXPECT_EQ(platform.Count("Dispatch"), 11);
  EXPECT_EQ(RecordingRenderer::width, 152);
  EXPECT_EQ(RecordingRenderer::height, 112);
  EXPECT_EQ(platform.Calls("CreateSaverWindow"),
            (std::vector<std::string>{"CreateSaverWindow child parent=77 0,0 152x112"}));
  EXPECT_EQ(platform.Count("SetScreenSaverRunning"), 0) << "preview leaves the flag alone";
}

// Any nonzero setting asks for mirrors; it is read afresh for every frame.
struct FlippingRenderer : RecordingRenderer {
  bool RenderFrame(uint32_t f) override {
    const bool drawn = RecordingRenderer::RenderFrame(f);
    g_saverState->useMirrors = 0;
    return drawn;
  }
};

TEST_F(SaverWindowTest, FrameFlagsFollowUseMirrorsEveryFrame) {
  state.useMirrors = 7;
  RecordingRenderer::framesBeforeClose = 2;
  RunSaverWindow(platform, kNoWindow, 1,
                 [](int32_t, int32_t) -> FrameRenderer* { return new FlippingRenderer(); });
  EXPECT_EQ(RecordingRenderer::flags, (std::vector<uint32_t>{0x10000u, 0u}));
}

TEST_F(SaverWindowTest, SetUpFailures) {
  struct Case {
    const char* name;
    RunMode mode;
    bool registerOk, createOk;
    int format;
    bool applyOk;
    const char* box;  // null: no box
  };
  const Case cases[] = {
      {"register", FullScreen, false, true, 7, true,
       "ErrorBox Error: RegisterClass() failed:  Cannot register window class."},
      {"create", FullScreen, true, false, 7, true, nullptr},
      {"choose", FullScreen, true, true, 0, true,
       "ErrorBox Error: ChoosePixelFormat() failed:  Cannot find a suitable pixel format."},
      {"apply", FullScreen, true, true, 7, false,
       "ErrorBox Error: SetPixelFormat() failed:  Cannot set format specified."},
      {"choose-preview", Preview, true, true, 0, true,
       "ErrorBox Error: ChoosePixelFormat() failed:  Cannot find a suitable pixel format."},
  };
  for (const Case& c : cases) {
    testing::FakePlatform p;
    g_platform = &p;
    g_runMode = c.mode;
    p.windows[9] = {0, 0, 10, 10};
    p.registerSucceeds = c.registerOk;
    p.createSucceeds = c.createOk;
    p.chosenFormat = c.format;
    p.applySucceeds = c.applyOk;
    RecordingRenderer::platform = &p;
    RunSaverWindow(p, c.mode == Preview ? 9 : kNoWindow, 1, &CreateRecording);
    const auto boxes = p.Calls("ErrorBox");
    if (c.box) {
      EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.name;
    } else {
      EXPECT_TRUE(boxes.empty()) << c.name;
    }
    EXPECT_EQ(p.Count("CreateRenderer"), 0) << c.name;
    EXPECT_FALSE(p.screenSaverRunning) << c.name << ": the flag is cleared on every way out";
    if (c.mode == FullScreen && c.createOk && c.registerOk) {
      EXPECT_EQ(p.Count("SetScreenSaverRunning"), 2) << c.name;
    }
  }
}

TEST_F(SaverWindowTest, PreviewWithoutOrWithUnknownWindowEndsQuietly) {
  g_runMode = Preview;
  for (WindowHandle w : {kNoWindow, WindowHandle{31337}}) {
    platform.log.clear();
    RunSaverWindow(platform, w, 1, &CreateRecording);
    EXPECT_EQ(platform.Count("ErrorBox"), 0);
    EXPECT_EQ(platform.Count("CreateRenderer"), 0);
  }
}

TEST_F(SaverWindowTest, NoRendererClosesInsteadOfLooping) {
  RunSaverWindow(platform, kNoWindow, 1, [](int32_t, int32_t) -> FrameRenderer* { return nullptr; });
  EXPECT_FALSE(platform.windowAlive);
  EXPECT_EQ(platform.Count("RenderFrame"), 0);
  EXPECT_FALSE(platform.screenSaverRunning);
  EXPECT_EQ(platform.Count("DeleteGlContext"), 1);
}

}  // namespace
}  // namespace vorlash
