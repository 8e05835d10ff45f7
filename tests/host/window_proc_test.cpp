/*
 * Feeds single messages to SaverWindowProc through the fake platform and checks what it posts,
 * passes to default handling or changes in the shared state. Closing takes two steps: input posts
 * a close message and sets closeRequested, and the close message then destroys the window, after a
 * password check where one is due. The outcome depends on g_runMode, on checkingPassword and on
 * the cursor and tick recorded at creation. Tests that leave g_runMode alone expect full-screen
 * behaviour.
 */
#include <gtest/gtest.h>

#include "host/window_proc.h"
#include "tests/host/host_fixture.h"

namespace vorlash {
namespace {

using testing::HostTest;

class WindowProcTest : public HostTest {
 protected:
  // The cursor and tick must be set before Create is delivered, since that message copies them
  // into the state as the reference for later movement and delay checks. The log is cleared last
  // so that counts in the tests leave creation out.
  void SetUp() override {
    HostTest::SetUp();
    platform.procedure = &SaverWindowProc;
    platform.saverWindow = 0x1000;
    platform.windowAlive = true;
    platform.cursor = {400, 300};
    platform.tick = 1000;
    platform.Deliver(MessageKind::Create);
    platform.log.clear();
  }
  int Posted() { return platform.Count("Post Close"); }
};

TEST_F(WindowProcTest, CreationRecordsWindowCursorAndTick) {
  EXPECT_EQ(state.window, 0x1000u);
  EXPECT_EQ(state.startCursor.x, 400);
  EXPECT_EQ(state.startCursor.y, 300);
  EXPECT_EQ(state.startTick, 1000u);
}

TEST_F(WindowProcTest, DestructionPostsQuitInEveryMode) {
  for (RunMode mode : {FullScreen, Preview}) {
    g_runMode = mode;
    // Reset for each mode, so the second pass cannot succeed on the first one's quit.
    platform.quitPosted = false;
    platform.Deliver(MessageKind::Destroy);
    EXPECT_TRUE(platform.quitPosted);
  }
  EXPECT_EQ(platform.Calls("PostQuit"), (std::vector<std::string>{"PostQuit 0", "PostQuit 0"}));
}

struct InputCase {
  MessageKind kind;
  uintptr_t wParam;
  // Watching means full screen with no password check in progress; in the other three combinations
  // none of these inputs may close the saver.
  bool closesWhenWatching;
};

// Every input kind, in each mode and check state.
TEST_F(WindowProcTest, InputRulesByModeAndCheck) {
  const InputCase cases[] = {
      {MessageKind::KeyDown, 'A', true},
      {MessageKind::LeftButtonDown, 0, true},
      {MessageKind::RightButtonDown, 0, true},
      {MessageKind::MiddleButtonDown, 0, true},
      {MessageKind::Activate, 0, true},              // losing activation
      {MessageKind::Activate, 0x10000, true},        // only the low 16 bits count
      {MessageKind::Activate, 1, false},
      {MessageKind::ActivateApp, 0, true},
      {MessageKind::ActivateApp, 1, false},
      {MessageKind::NcActivate, 0, true},
      {MessageKind::NcActivate, 1, false},
      {MessageKind::Other, 0, false},                // system keys, releases, wheel
      {MessageKind::MouseMove, 0, false},            // no movement
  };
  struct Setting {
    RunMode mode;
    int checking;
    bool watching;
  };
  const Setting settings[] = {
      {FullScreen, 0, true}, {FullScreen, 1, false}, {Preview, 0, false}, {Preview, 1, false}};
  for (const Setting& s : settings) {
    for (const InputCase& c : cases) {
      g_runMode = s.mode;
      state.checkingPassword = s.checking;
      // The request flag and the queue outlive a message, so they are reset to keep one case's
      // close out of the next.
      state.closeRequested = 0;
      platform.log.clear();
      platform.queue.clear();
      platform.Deliver(c.kind, c.wParam);
      const bool closes = s.watching && c.closesWhenWatching;
      EXPECT_EQ(Posted(), closes ? 1 : 0)
          << "mode " << s.mode << " checking " << s.checking << " kind "
          << static_cast<int>(c.kind) << " wParam " << c.wParam;
      EXPECT_EQ(state.closeRequested, closes ? 1 : 0);
      EXPECT_EQ(platform.Count("Default"), 1) << "input always reaches the default handling";
    }
  }
}

TEST_F(WindowProcTest, MovementThresholdInEachDirection) {
  struct Move {
    int dx, dy;
    bool closes;
  };
  // Each axis is compared on its own and must exceed the threshold of 50. A move of (50, 50)
  // covers about 70 pixels diagonally and still does not close, while (51, 0) does.
  const Move moves[] = {
      {50, 50, false}, {-50, -50, false}, {50, -50, false}, {-50, 50, false},
      {51, 0, true},   {-51, 0, true},    {0, 51, true},    {0, -51, true},
      {51, 51, true},  {0, 0, false},
  };
  for (const Move& m : moves) {
    state.closeRequested = 0;
    platform.queue.clear();
    platform.log.clear();
    platform.cursor = {400 + m.dx, 300 + m.dy};
    platform.Deliver(MessageKind::MouseMove, 0, /* position in the message is ignored */ 0);
    EXPECT_EQ(Posted(), m.closes ? 1 : 0) << m.dx << "," << m.dy;
  }
}

TEST_F(WindowProcTest, ThresholdZeroAndExtremePositions) {
  state.mouseThreshold = 0;
  platform.cursor = {401, 300};
  platform.Deliver(MessageKind::MouseMove);
  EXPECT_EQ(Posted(), 1);

  // Far-apart positions must not overflow the distance.
  state.mouseThreshold = 50;
  // The true distance is 4294967295. In signed 32-bit arithmetic it would wrap to -1, which looks
  // like a move of one pixel and would not close.
  state.startCursor = {INT32_MIN, 0};
  platform.cursor = {INT32_MAX, 0};
  platform.queue.clear();
  platform.log.clear();
  platform.Deliver(MessageKind::MouseMove);
  EXPECT_EQ(Posted(), 1);
}

TEST_F(WindowProcTest, SlowDriftAddsUp) {
  // Distance is measured from the creation cursor, not from the previous move, so one-pixel steps
  // accumulate. Steps 51 to 60 each post a close, as an earlier request does not suppress later
  // ones.
  for (int step = 1; step <= 60; ++step) {
    platform.cursor = {400 + step, 300};
    platform.Deliver(MessageKind::MouseMove);
  }
  EXPECT_EQ(Posted(), 10);  // from 51 pixels on, every move asks again
}

TEST_F(WindowProcTest, CursorShapeFollowsModeAndCheck) {
  platform.Deliver(MessageKind::SetCursor);
  state.checkingPassword = 1;
  platform.Deliver(MessageKind::SetCursor);
  state.checkingPassword = 0;
  g_runMode = Preview;
  platform.Deliver(MessageKind::SetCursor);
  // The cursor is hidden only in full screen with no check running; a password prompt needs a
  // visible pointer.
  EXPECT_EQ(platform.Calls("SetCursorShape"),
            (std::vector<std::string>{"SetCursorShape hidden", "SetCursorShape arrow",
                                      "SetCursorShape arrow"}));
  EXPECT_EQ(platform.Count("Default SetCursor"), 3);
}

TEST_F(WindowProcTest, SystemCommands) {
  EXPECT_EQ(platform.Deliver(MessageKind::SysCommand, kScScreenSave), 0);
  EXPECT_EQ(platform.Deliver(MessageKind::SysCommand, kScClose), 0);
  EXPECT_EQ(platform.Count("Default"), 0) << "refused in full screen";
  // The command is compared as a whole value, so extra low bits send it to the default handling
  // even in full screen.
  platform.Deliver(MessageKind::SysCommand, kScClose | 2);  // not exactly SC_CLOSE
  platform.Deliver(MessageKind::SysCommand, 0xF020);         // minimize
  EXPECT_EQ(platform.Count("Default SysCommand"), 2);
  g_runMode = Preview;
  platform.Deliver(MessageKind::SysCommand, kScClose);
  EXPECT_EQ(platform.Count("Default SysCommand"), 3);
}

TEST_F(WindowProcTest, CloseWithoutRequestIsIgnored) {
  // No input has set closeRequested, so in full screen the message is swallowed before it reaches
  // the default handling that would destroy the window.
  EXPECT_EQ(platform.Deliver(MessageKind::Close), 0);
  EXPECT_TRUE(platform.windowAlive);
  EXPECT_EQ(platform.Count("Default"), 0);
}

TEST_F(WindowProcTest, CloseInPreviewTakesTheDefaultHandling) {
  g_runMode = Preview;
  platform.Deliver(MessageKind::Close);
  EXPECT_FALSE(platform.windowAlive);
  EXPECT_TRUE(platform.quitPosted);
}

class PasswordTest : public WindowProcTest {
 protected:
  // A question needs both a platform outside the NT family and a library that offers the verify
  // function, so both are provided here.
  void SetUp() override {
    WindowProcTest::SetUp();
    platform.ntFamily = false;
    platform.libraries["PASSWORD.CPL"]["VerifyScreenSavePwd"] = 1;
  }
  // A key, then the close message it posted, handled `elapsed` ms after creation.
  void CloseAfter(uint32_t elapsed) {
    // The key comes first because a close without a request is ignored. The tick is set relative
    // to startTick, and the unsigned sum may wrap.
    platform.Deliver(MessageKind::KeyDown, 'K');
    platform.tick = state.startTick + elapsed;
    platform.Deliver(MessageKind::Close);
  }
};

TEST_F(PasswordTest, DelayEdges) {
  struct DelayCase {
    uint32_t delaySeconds;
    uint32_t elapsed;
    bool asks;
  };
  // The limit is delay * 1000 milliseconds and must be exceeded: with 15 seconds, 15000 does not
  // ask and 15001 does. Comparing whole seconds would miss that last case.
  const DelayCase cases[] = {
      {15, 14500, false}, {15, 15000, false}, {15, 15001, true}, {0, 0, false}, {0, 1, true},
  };
  for (const DelayCase& c : cases) {
    state.passwordDelay = c.delaySeconds;
    state.closeRequested = 0;
    // The previous case destroyed the window, so it is brought back to let this one show its own
    // close.
    platform.windowAlive = true;
    platform.log.clear();
    CloseAfter(c.elapsed);
    EXPECT_EQ(platform.Count("VerifyScreenSavePwd"), c.asks ? 1 : 0)
        << c.delaySeconds << " s, " << c.elapsed << " ms";
    EXPECT_FALSE(platform.windowAlive) << "the answer was yes or no check was needed";
  }
}

TEST_F(PasswordTest, TickWrapBetweenCreationAndClose) {
  // The close arrives at tick 5000 - 4096 = 904. Unsigned subtraction still gives 5000 ms elapsed,
  // below the 15-second delay, so no password is asked for.
  state.startTick = 0xFFFFF000u;  // 4096 ms before the counter wraps
  CloseAfter(5000);
  EXPECT_EQ(platform.Count("VerifyScreenSavePwd"), 0);
  EXPECT_FALSE(platform.windowAlive);
}

TEST_F(PasswordTest, RefusalKeepsRunningWithFreshStartCursor) {
  platform.verifyAnswer = 0;
  // This runs inside the verify call, when messages can re-enter the window procedure. With
  // checkingPassword set, the nested input posts nothing, and the nested close neither destroys
  // the window nor starts a second check.
  platform.duringVerify = [this] {
    // Typing, clicking and the prompt taking the activation change nothing.
    EXPECT_EQ(state.checkingPassword, 1);
    platform.Deliver(MessageKind::KeyDown, 'X');
    platform.Deliver(MessageKind::LeftButtonDown);
    platform.Deliver(MessageKind::Activate, 0);
    platform.Deliver(MessageKind::Close);
    platform.cursor = {900, 900};  // the user moved while answering
    platform.Deliver(MessageKind::MouseMove);
  };
  platform.queue.clear();
  CloseAfter(20000);
  EXPECT_TRUE(platform.windowAlive);
  EXPECT_EQ(state.checkingPassword, 0);
  EXPECT_EQ(state.closeRequested, 1) << "never cleared";
  // The start cursor is taken afresh after a refusal. Measured from the old (400, 300), the
  // pointer at (900, 900) would ask for a close on the next small movement.
  EXPECT_EQ(state.startCursor.x, 900);
  EXPECT_EQ(state.startCursor.y, 900);
  EXPECT_EQ(platform.Count("Post Close"), 1) << "only the key before the check";
  EXPECT_EQ(platform.Calls("SetCursorShape"),
            (std::vector<std::string>{"SetCursorShape arrow", "SetCursorShape hidden"}));
  EXPECT_EQ(platform.loadedLibraries, 0) << "unloaded after the check";

  // A close message from elsewhere now counts like an input's.
  platform.verifyAnswer = 1;
  // No new key is needed, because closeRequested is still 1 from the first attempt.
  platform.Deliver(MessageKind::Close);
  EXPECT_EQ(platform.Count("VerifyScreenSavePwd"), 2);
  EXPECT_FALSE(platform.windowAlive);
}

TEST_F(PasswordTest, CheckOrderAroundTheCall) {
  CloseAfter(20000);
  std::vector<std::string> order;
  for (const auto& e : platform.log) {
    // rfind with position 0 matches only at the start of an entry, so this keeps entries by prefix
    // and drops unrelated ones.
    if (e.rfind("Send", 0) == 0 || e.rfind("LoadSystemLibrary", 0) == 0 ||
        e.rfind("VerifyScreenSavePwd", 0) == 0 || e.rfind("FreeSystemLibrary", 0) == 0 ||
        e.rfind("DestroySaverWindow", 0) == 0) {
      order.push_back(e);
    }
  }
  // The first SetCursor is sent before the prompt to show the arrow, and the library stays loaded
  // until the call has returned. The 4096 is the saver window, 0x1000.
  EXPECT_EQ(order, (std::vector<std::string>{"Send SetCursor", "LoadSystemLibrary PASSWORD.CPL",
                                             "VerifyScreenSavePwd 4096", "FreeSystemLibrary",
                                             "Send SetCursor", "DestroySaverWindow"}));
}

TEST_F(PasswordTest, NtFamilyAndMissingPiecesCloseWithoutAsking) {
  struct Case {
    bool nt;
    bool library;
    bool function;
  };
  const Case cases[] = {{true, true, true}, {false, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    platform.ntFamily = c.nt;
    platform.libraries.clear();
    if (c.library) {
      // Indexing alone creates an entry with no functions, giving a library that loads but lacks
      // the verify call. It must still be freed, as the loadedLibraries check shows.
      platform.libraries["PASSWORD.CPL"];
      if (c.function) platform.libraries["PASSWORD.CPL"]["VerifyScreenSavePwd"] = 1;
    }
    // An answer of 0 would keep the window open if the question were asked, so a closed window
    // also shows that it was skipped.
    platform.verifyAnswer = 0;
    platform.windowAlive = true;
    state.closeRequested = 0;
    platform.log.clear();
    CloseAfter(60000);
    EXPECT_EQ(platform.Count("VerifyScreenSavePwd"), 0);
    EXPECT_FALSE(platform.windowAlive);
    EXPECT_EQ(platform.loadedLibraries, 0);
  }
}

}  // namespace
}  // namespace vorlash
