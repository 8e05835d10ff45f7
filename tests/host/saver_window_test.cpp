/*
 * Runs whole saver windows against the fake platform and compares the logged calls with the
 * expected order. RecordingRenderer writes its frames, resumptions and destruction into the same
 * log as the platform, so one list shows how both sides interleave. Its settings and results are
 * static fields, which SetUp resets before each test. A run ends only when something stops it, so
 * each test either fails the set-up, returns no renderer, or queues a key, a quit or a lost
 * surface. The cases cover frame pacing, hidden and resized surfaces, password prompts and the
 * order of taking down.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "host/saver_window.h"
#include "tests/host/host_fixture.h"

namespace vorlash {
namespace {

using testing::HostTest;

// Records frames into the platform's log, and can act during a frame.
class RecordingRenderer : public FrameRenderer {
 public:
  // Static because the window creates the renderer through a factory and destroys it before the
  // test looks: tests set these before the run and read them after the object is gone.
  static testing::FakePlatform* platform;
  static SaverState* state;
  static int32_t width, height;
  // The number of the frame during which a key is queued: 3 means the third. Starting at 0 or
  // below, the countdown has already passed zero, so no key comes and the test must end the loop
  // in another way.
  static int framesBeforeKey;
  static std::vector<uint32_t> flags;
  static std::vector<bool> answers;  // what the frames answer, in turn; then true

  bool RenderFrame(uint32_t frameFlags) override {
    platform->log.push_back("RenderFrame");
    flags.push_back(frameFlags);
    if (--framesBeforeKey == 0) {
      // A key press during the frame, handled on the next turn.
      platform->Queue(EventKind::KeyPressed);
    }
    if (answers.empty()) return true;
    const bool drawn = answers.front();
    // Each answer is used once. When the list runs out, frames count as drawn again.
    answers.erase(answers.begin());
    return drawn;
  }
  int32_t PauseMs() const override { return pause; }
  void Resumed() override { platform->log.push_back("Resumed"); }
  static int32_t pause;
  // Logged so that tests can see the renderer go before the GL context is released.
  ~RecordingRenderer() override { platform->log.push_back("~Renderer"); }
};
testing::FakePlatform* RecordingRenderer::platform = nullptr;
SaverState* RecordingRenderer::state = nullptr;
int32_t RecordingRenderer::width = 0;
int32_t RecordingRenderer::height = 0;
int RecordingRenderer::framesBeforeKey = 0;
std::vector<uint32_t> RecordingRenderer::flags;
std::vector<bool> RecordingRenderer::answers;
int32_t RecordingRenderer::pause = 41;

FrameRenderer* CreateRecording(int32_t w, int32_t h, GlFunctionLookup glFunctions) {
  (void)glFunctions;
  // Kept in statics so that the size can still be checked after the run.
  RecordingRenderer::width = w;
  RecordingRenderer::height = h;
  RecordingRenderer::platform->log.push_back("CreateRenderer");
  return new RecordingRenderer();
}

class SaverWindowTest : public HostTest {
 protected:
  // Statics outlive a test, and some tests point platform at a local fake of their own, so
  // everything a run depends on is set again here. A new static that a test changes belongs in
  // this list.
  void SetUp() override {
    RecordingRenderer::platform = &platform;
    RecordingRenderer::state = &state;
    RecordingRenderer::framesBeforeKey = 3;
    RecordingRenderer::flags.clear();
    RecordingRenderer::answers.clear();
    RecordingRenderer::pause = 41;
  }
  void Run(RunMode mode, NativeWindow parent = kNoWindow,
           RendererFactory factory = &CreateRecording) {
    // The window is a temporary, so it is gone when this statement ends and the log then holds its
    // destructor's calls as well.
    SaverWindow(platform, state, mode).Run(parent, factory);
  }
};

TEST_F(SaverWindowTest, FullScreenRunsToCloseInOrder) {
  Run(FullScreen);
  // The key is queued inside the third frame, which is still swapped and followed by its pause
  // before the key is polled. The key destroys the surface at once; taking down then asks again,
  // which the fake logs as gone. The renderer goes before GL, and the running flag is cleared
  // last.
  const std::vector<std::string> expected = {
      "CreateSurface fullscreen parent=0",
      "ShowCursor hidden",
      "SetScreenSaverRunning 1",
      "CreateGl",
      "GlFunctions",
      "CreateRenderer",
      "ShowSurface",
      "RenderFrame", "Swap", "Sleep 41",
      "RenderFrame", "Swap", "Sleep 41",
      "RenderFrame", "Swap", "Sleep 41",
      "Poll KeyPressed", "DestroySurface",
      "~Renderer",
      "ReleaseGl",
      "DestroySurface (gone)",
      "SetScreenSaverRunning 0",
  };
  EXPECT_EQ(platform.log, expected);
  EXPECT_EQ(RecordingRenderer::width, 1280);
  EXPECT_EQ(RecordingRenderer::height, 1024);
  EXPECT_FALSE(platform.screenSaverRunning);
}

TEST_F(SaverWindowTest, EveryPendingEventBeforeTheNextFrame) {
  platform.size = {152, 112};
  RecordingRenderer::framesBeforeKey = -1;
  // Ten events already pending when the loop starts, then the parent goes.
  for (int i = 0; i < 10; ++i) platform.Queue(EventKind::ButtonPressed);
  platform.Queue(EventKind::SurfaceGone);
  Run(Preview, 77);
  EXPECT_EQ(platform.Count("RenderFrame"), 0) << "no frame while events are pending";
  EXPECT_EQ(platform.Count("Poll"), 11);
  EXPECT_EQ(RecordingRenderer::width, 152);
  EXPECT_EQ(RecordingRenderer::height, 112);
  EXPECT_EQ(platform.Calls("CreateSurface"),
            (std::vector<std::string>{"CreateSurface preview parent=77"}));
  EXPECT_EQ(platform.Calls("ShowCursor"), (std::vector<std::string>{"ShowCursor shown"}));
  EXPECT_EQ(platform.Count("SetScreenSaverRunning"), 0) << "preview leaves the flag alone";
}

TEST_F(SaverWindowTest, SwapsOnlyFramesThatWereDrawn) {
  RecordingRenderer::framesBeforeKey = 4;
  // One answer for each of the four frames. The second and third report nothing drawn, so they
  // must not be swapped, which leaves two swaps for four frames.
  RecordingRenderer::answers = {true, false, false, true};
  Run(FullScreen);
  std::vector<std::string> frames;
  for (const auto& e : platform.log) {
    if (e == "RenderFrame" || e == "Swap") frames.push_back(e);
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"RenderFrame", "Swap", "RenderFrame", "RenderFrame",
                                              "RenderFrame", "Swap"}));
  EXPECT_EQ(platform.Count("Sleep 41"), 4) << "every frame pauses, drawn or not";
}

TEST_F(SaverWindowTest, PauseAsTheRendererAsksNeverNegative) {
  const std::pair<int32_t, const char*> cases[] = {{1, "Sleep 1"}, {0, "Sleep 0"}, {-5, "Sleep 0"}, {1000, "Sleep 1000"}};
  for (const auto& [pause, sleep] : cases) {
    SCOPED_TRACE(pause);
    testing::FakePlatform p;
    // The renderer must log into this case's fake. The pointer is set anew for each case because
    // the fake lives only for one turn of the loop.
    RecordingRenderer::platform = &p;
    RecordingRenderer::pause = pause;
    // The countdown was used up by the case before. With 1 the key comes in the first frame, so
    // exactly one pause is logged.
    RecordingRenderer::framesBeforeKey = 1;
    SaverWindow(p, state, FullScreen).Run(kNoWindow, &CreateRecording);
    EXPECT_EQ(p.Calls("Sleep"), std::vector<std::string>{sleep});
  }
}

TEST_F(SaverWindowTest, QuitEndsTheLoopAndTakesDown) {
  RecordingRenderer::framesBeforeKey = -1;
  platform.Queue(EventKind::Quit);
  Run(FullScreen);
  const auto& log = platform.log;
  // Unlike a close by key, quitting leaves the surface alive until the take-down, so it is
  // destroyed after the renderer and GL, and only once.
  const std::vector<std::string> tail(log.end() - 5, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Poll Quit", "~Renderer", "ReleaseGl",
                                            "DestroySurface", "SetScreenSaverRunning 0"}));
}

// Any nonzero setting asks for mirrors; it is read afresh for every frame.
struct FlippingRenderer : RecordingRenderer {
  bool RenderFrame(uint32_t f) override {
    const bool drawn = RecordingRenderer::RenderFrame(f);
    // Changed after the frame was recorded, so this frame keeps its flag and only the next can
    // show the new setting. A value read once at the start would give 0x10000 twice.
    state->useMirrors = 0;
    return drawn;
  }
};

TEST_F(SaverWindowTest, FrameFlagsFollowUseMirrorsEveryFrame) {
  state.useMirrors = 7;
  // Two frames are enough: one with the setting at 7, one after it was cleared.
  RecordingRenderer::framesBeforeKey = 2;
  Run(FullScreen, kNoWindow,
      [](int32_t, int32_t, GlFunctionLookup) -> FrameRenderer* { return new FlippingRenderer(); });
  EXPECT_EQ(RecordingRenderer::flags, (std::vector<uint32_t>{0x10000u, 0u}));
}

TEST_F(SaverWindowTest, SetUpFailures) {
  struct Case {
    const char* name;
    RunMode mode;
    SurfaceSetup surface;
    GlSetup gl;
    const char* box;  // null: no box
    // Whether the run gets far enough to raise the screen saver flag: it does in full screen once
    // the surface exists, and never in preview.
    bool flagSet;
  };
  const Case cases[] = {
      {"register", FullScreen, SurfaceSetup::ClassRefused, GlSetup::Ready,
       "ErrorBox Error: RegisterClass() failed:  Cannot register window class.", false},
      {"create", FullScreen, SurfaceSetup::Failed, GlSetup::Ready, nullptr, false},
      {"choose", FullScreen, SurfaceSetup::Created, GlSetup::NoPixelFormat,
       "ErrorBox Error: ChoosePixelFormat() failed:  Cannot find a suitable pixel format.", true},
      {"apply", FullScreen, SurfaceSetup::Created, GlSetup::PixelFormatRefused,
       "ErrorBox Error: SetPixelFormat() failed:  Cannot set format specified.", true},
      {"choose-preview", Preview, SurfaceSetup::Created, GlSetup::NoPixelFormat,
       "ErrorBox Error: ChoosePixelFormat() failed:  Cannot find a suitable pixel format.", false},
      {"preview without parent", Preview, SurfaceSetup::Failed, GlSetup::Ready, nullptr, false},
      // The platform has told why itself.
      {"context told", FullScreen, SurfaceSetup::Created, GlSetup::Failed, nullptr, true},
      {"context told, preview", Preview, SurfaceSetup::Created, GlSetup::Failed, nullptr, false},
  };
  for (const Case& c : cases) {
    testing::FakePlatform p;
    p.surfaceSetup = c.surface;
    p.glSetup = c.gl;
    RecordingRenderer::platform = &p;
    SaverWindow(p, state, c.mode).Run(c.mode == Preview ? 9 : kNoWindow, &CreateRecording);
    const auto boxes = p.Calls("ErrorBox");
    if (c.box) {
      EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.name;
    } else {
      EXPECT_TRUE(boxes.empty()) << c.name;
    }
    EXPECT_EQ(p.Count("CreateRenderer"), 0) << c.name;
    EXPECT_EQ(p.Count("ShowSurface"), 0) << c.name;
    EXPECT_FALSE(p.screenSaverRunning) << c.name << ": the flag is cleared on every way out";
    // Two calls are one to set the flag and one to clear it. None means the flag was never
    // touched, so there is nothing to undo.
    EXPECT_EQ(p.Count("SetScreenSaverRunning"), c.flagSet ? 2 : 0) << c.name;
    if (c.box && c.flagSet) {
      EXPECT_EQ(p.log.back(), "SetScreenSaverRunning 0") << c.name << ": after the box";
    }
  }
}

TEST_F(SaverWindowTest, ContextFailureRunsOnAsBefore) {
  // Unlike GlSetup::Failed, which ends the run without a frame, a missing context lets the loop go
  // on to its three frames and the key.
  platform.glSetup = GlSetup::NoContext;
  Run(FullScreen);
  EXPECT_EQ(platform.Count("ErrorBox"), 0);
  EXPECT_EQ(platform.Count("RenderFrame"), 3);
}

// A new size reaches the renderer before the next frame, as the size the
// platform now answers.
TEST_F(SaverWindowTest, AResizedSurfaceResizesTheRendererFirst) {
  class SizedRenderer : public RecordingRenderer {
   public:
    void Resize(int32_t w, int32_t h) override {
      platform->log.push_back("Resize " + std::to_string(w) + "x" + std::to_string(h));
    }
  };
  RecordingRenderer::framesBeforeKey = 0;  // never
  platform.Queue(EventKind::SurfaceResized);
  // The queued event carries no size, so the renderer can learn these numbers only by the window
  // asking the platform when it handles the event.
  platform.size = {300, 200};
  platform.Queue(EventKind::SurfaceGone);
  Run(Preview, 9, [](int32_t, int32_t, GlFunctionLookup) -> FrameRenderer* { return new SizedRenderer(); });
  std::vector<std::string> order;
  for (const std::string& entry : platform.log) {
    // rfind with position 0 matches only at the start of the entry, which makes it a prefix test.
    if (entry.rfind("Resize", 0) == 0 || entry == "RenderFrame") order.push_back(entry);
  }
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), "Resize 300x200");
  EXPECT_EQ(platform.Count("Resize"), 1);
  // For that event, before the next is polled.
  const auto resized = std::find(platform.log.begin(), platform.log.end(), "Poll SurfaceResized");
  ASSERT_NE(resized, platform.log.end());
  ASSERT_NE(resized + 1, platform.log.end());
  EXPECT_EQ(*(resized + 1), "Resize 300x200");
}

// Input that arrives together (the three activation losses of one
// deactivation, a key, a button) asks for the password once, as posted
// close messages do: those queued before the prompt reach the window while
// it is up. After a refusal the next input asks again.
TEST_F(SaverWindowTest, InputArrivingTogetherAsksOnce) {
  state.passwordDelay = 0;
  platform.hasPasswordCheck = true;
  platform.verifyAnswer = false;
  // Refuses the first prompt and accepts the second. Relies on the fake logging Verify before this
  // hook runs and reading verifyAnswer after it.
  platform.duringVerify = [this] {
    if (platform.Count("Verify") == 2) platform.verifyAnswer = true;
  };
  RecordingRenderer::framesBeforeKey = 3;  // the next input, two frames later
  platform.duringSleep = [this] {
    // Acts in the first pause only; a burst in every pause would bring a new prompt after every
    // frame.
    if (platform.Count("Sleep") > 1) return;
    platform.tick += 1;  // past the delay
    for (int i = 0; i < 3; ++i) platform.Queue(EventKind::ActivationLost);
    platform.Queue(EventKind::KeyPressed);
    platform.Queue(EventKind::ButtonPressed);
  };
  Run(FullScreen);
  std::vector<std::string> order;
  for (const std::string& entry : platform.log) {
    if (entry == "Verify" || entry == "RenderFrame" || entry == "DestroySurface") {
      order.push_back(entry);
    }
  }
  // The first pause brings five events and one refused prompt. Frames two and three follow, the
  // third queues a key, and that key's prompt is accepted and closes the saver.
  EXPECT_EQ(order, (std::vector<std::string>{"RenderFrame", "Verify", "RenderFrame", "RenderFrame",
                                             "Verify", "DestroySurface"}));
  // Every event that came together was handled before the one check.
  const auto first = std::find(platform.log.begin(), platform.log.end(), "Verify");
  EXPECT_EQ(std::count(platform.log.begin(), first, "Poll ActivationLost"), 3);
  EXPECT_EQ(std::count(platform.log.begin(), first, "Poll ButtonPressed"), 1);
}

// A close from outside that comes with an input's runs the check once too.
TEST_F(SaverWindowTest, InputAndACloseTogetherAskOnce) {
  state.passwordDelay = 0;
  platform.hasPasswordCheck = true;
  platform.verifyAnswer = false;
  RecordingRenderer::framesBeforeKey = -1;
  // The key sets closeRequested, after which a plain close also leads to the password check. Both
  // must therefore share one check, or Verify would be counted twice. The second pause queues a
  // quit, since the refusal keeps the saver running.
  platform.duringSleep = [this] {
    if (platform.Count("Sleep") == 1) {
      platform.tick += 1;
      platform.Queue(EventKind::KeyPressed);
      platform.Queue(EventKind::CloseRequested);
    } else {
      platform.Queue(EventKind::Quit);
    }
  };
  Run(FullScreen);
  EXPECT_EQ(platform.Count("Verify"), 1);
  EXPECT_EQ(platform.Count("RenderFrame"), 2) << "runs on after the refusal";
}

// No frame is drawn while nobody can see the surface; events are still
// looked at no later than a frame at the target rate, and the first look
// after it shows again draws.
TEST_F(SaverWindowTest, NoFramesWhileHidden) {
  // One pause on each side of the 33 ms floor used while hidden: 41 stays 41, but 1 is raised to
  // 33 so that a fast renderer does not keep a hidden window busy.
  for (int32_t pause : {41, 1}) {
    SCOPED_TRACE(pause);
    testing::FakePlatform p;
    RecordingRenderer::platform = &p;
    RecordingRenderer::pause = pause;
    RecordingRenderer::framesBeforeKey = -1;
    Event hidden{EventKind::VisibilityChanged};
    hidden.visible = false;
    p.Queue(Event{EventKind::VisibilityChanged});  // visible already: nothing resumes
    p.Queue(hidden);
    int sleeps = 0;
    // Pauses 1 to 3 are idle ones. The third makes the surface visible, pauses 4 and 5 each follow
    // a drawn frame, and the fifth ends the run.
    p.duringSleep = [&] {
      ++sleeps;
      if (sleeps == 3) p.Queue(Event{EventKind::VisibilityChanged});
      if (sleeps == 5) p.Queue(EventKind::SurfaceGone);
    };
    SaverWindow(p, state, Preview).Run(9, &CreateRecording);
    std::vector<std::string> loop;
    for (const std::string& entry : p.log) {
      if (entry.rfind("Poll", 0) == 0 || entry.rfind("Sleep", 0) == 0 || entry == "RenderFrame" ||
          entry == "Resumed") {
        loop.push_back(entry);
      }
    }
    // The longer of the renderer's pause and 33 ms, worked out here independently of the window's
    // code.
    const std::string idle = pause > 33 ? "Sleep 41" : "Sleep 33";
    const std::string drawn = "Sleep " + std::to_string(pause);
    // The renderer hears of the resumption before the frame that follows it.
    EXPECT_EQ(loop, (std::vector<std::string>{"Poll VisibilityChanged", "Poll VisibilityChanged",
                                              idle, idle, idle, "Poll VisibilityChanged",
                                              "Resumed", "RenderFrame", drawn,
                                              "RenderFrame", drawn, "Poll SurfaceGone"}));
  }
}

// Only its address matters: the test checks that this very pointer reaches the factory, and
// nothing is looked up through it.
void* NoFunction(const char*) { return nullptr; }
// Global because the factory below captures nothing and has no other way to hand the pointer back
// to the test.
GlFunctionLookup g_lookupSeen = nullptr;

TEST_F(SaverWindowTest, TheRendererGetsTheContextsFunctionLookup) {
  platform.glFunctions = &NoFunction;
  g_lookupSeen = nullptr;
  Run(FullScreen, kNoWindow, [](int32_t, int32_t, GlFunctionLookup lookup) -> FrameRenderer* {
    g_lookupSeen = lookup;
    // Without a renderer the run ends by itself, so no closing event has to be queued.
    return nullptr;
  });
  EXPECT_EQ(g_lookupSeen, &NoFunction);
  // Asked once the context exists.
  const auto& log = platform.log;
  const auto gl = std::find(log.begin(), log.end(), "CreateGl");
  const auto asked = std::find(log.begin(), log.end(), "GlFunctions");
  ASSERT_NE(asked, log.end());
  // A missing CreateGl would leave gl at the end of the log and fail this check too.
  EXPECT_LT(gl, asked);
}

TEST_F(SaverWindowTest, NoRendererClosesInsteadOfLooping) {
  // Nothing is queued that could end the loop, so a window that went on without a renderer would
  // never return from this call.
  Run(FullScreen, kNoWindow, [](int32_t, int32_t, GlFunctionLookup) -> FrameRenderer* { return nullptr; });
  EXPECT_FALSE(platform.surfaceAlive);
  EXPECT_EQ(platform.Count("RenderFrame"), 0);
  EXPECT_FALSE(platform.screenSaverRunning);
  EXPECT_EQ(platform.Count("ReleaseGl"), 1);
  // Taken down as a close is: the surface first, then GL.
  const auto& log = platform.log;
  const std::vector<std::string> tail(log.end() - 4, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"DestroySurface", "ReleaseGl", "DestroySurface (gone)",
                                            "SetScreenSaverRunning 0"}));
}

}  // namespace
}  // namespace vorlash
