/*
 * Checks which events make an open saver window close, keep running or ask for the password. A
 * test sets the fake platform's cursor, tick and answers, opens a window, hands it events through
 * Deliver, then reads the platform's log and the shared state. Opening records the start cursor
 * and tick, so those two answers must be in place before Open. PasswordTest builds on EventsTest
 * by giving the platform a password check and a helper that times a key press from the moment of
 * opening.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/host/host_fixture.h"

namespace vorlash {
namespace {

using testing::HostTest;

Event Key(bool system) { return Event{EventKind::KeyPressed, system}; }
Event Press(Button b) { return Event{EventKind::ButtonPressed, false, b}; }
Event Close(bool systemCommand) {
  return Event{EventKind::CloseRequested, false, Button::Left, systemCommand};
}
Event Of(EventKind kind) { return Event{kind}; }

class EventsTest : public HostTest {
 protected:
  void SetUp() override {
    platform.cursor = {400, 300};
    platform.tick = 1000;
  }
  // Open clears the log, so this sees only a surface destroyed since the latest Open.
  bool Closed() const { return platform.Count("DestroySurface") > 0; }
};

TEST_F(EventsTest, OpeningRecordsCursorTickAndCursorShape) {
  Open(FullScreen);
  EXPECT_EQ(state.startCursor.x, 400);
  EXPECT_EQ(state.startCursor.y, 300);
  EXPECT_EQ(state.startTick, 1000u);
  EXPECT_FALSE(platform.cursorShown);
  // The full-screen open left the cursor hidden, so the next check cannot pass on the fake's
  // default of a shown cursor.
  Open(Preview);
  EXPECT_TRUE(platform.cursorShown);
}

// Every input, in each mode and check state; within the delay a close
// request destroys the surface at once.
TEST_F(EventsTest, InputRulesByModeAndCheck) {
  struct InputCase {
    const char* name;
    Event event;
    bool closesWhenWatching;
  };
  const InputCase cases[] = {
      {"key", Key(false), true},
      {"system key", Key(true), false},
      {"left", Press(Button::Left), true},
      {"right", Press(Button::Right), true},
      {"middle", Press(Button::Middle), true},
      {"activation lost", Of(EventKind::ActivationLost), true},
      {"no movement", Of(EventKind::PointerMoved), false},
      {"close not asked for", Close(false), false},
      {"system close", Close(true), false},
  };
  // The watching field is the expected rule worked out by hand: input counts only in full screen
  // with no password prompt up.
  struct Setting {
    RunMode mode;
    int checking;
    bool watching;
  };
  const Setting settings[] = {
      {FullScreen, 0, true}, {FullScreen, 1, false}, {Preview, 0, false}, {Preview, 1, false}};
  for (const Setting& s : settings) {
    for (const InputCase& c : cases) {
      Open(s.mode);
      // Set after Open so that the case starts from exactly these values. A closeRequested of 1
      // left by an earlier case would let the plain close through.
      state.checkingPassword = s.checking;
      state.closeRequested = 0;
      const bool goesOn = Deliver(c.event);
      const bool closes = s.watching && c.closesWhenWatching;
      // A preview obeys a close request whether or not it is a system command, even with
      // checkingPassword at 1, and leaves closeRequested at 0.
      const bool previewClose = s.mode == Preview && c.event.kind == EventKind::CloseRequested;
      EXPECT_EQ(Closed(), closes || previewClose)
          << "mode " << s.mode << " checking " << s.checking << ": " << c.name;
      EXPECT_EQ(goesOn, !(closes || previewClose)) << c.name;
      EXPECT_EQ(state.closeRequested, closes ? 1 : 0) << c.name;
    }
  }
}

TEST_F(EventsTest, CloseNotAskedForIsRefusedFromTheStart) {
  Open(FullScreen);
  EXPECT_TRUE(Deliver(Close(false)));
  EXPECT_FALSE(Closed());
  EXPECT_EQ(state.closeRequested, 0);
}

TEST_F(EventsTest, SurfaceGoneAndQuitEndTheLoopWithoutClosing) {
  for (EventKind kind : {EventKind::SurfaceGone, EventKind::Quit}) {
    for (RunMode mode : {FullScreen, Preview}) {
      Open(mode);
      // False ends the loop, yet handling these events does not itself destroy the surface.
      EXPECT_FALSE(Deliver(Of(kind)));
      EXPECT_FALSE(Closed());
    }
  }
}

TEST_F(EventsTest, MovementThresholdInEachDirection) {
  struct Move {
    int dx, dy;
    bool closes;
  };
  // Each axis is compared on its own and must exceed 50: (50, 50) is about 70 pixels away in a
  // straight line and still closes nothing, while (51, 0) closes.
  const Move moves[] = {
      {50, 50, false}, {-50, -50, false}, {50, -50, false}, {-50, 50, false},
      {51, 0, true},   {-51, 0, true},    {0, 51, true},    {0, -51, true},
      {51, 51, true},  {0, 0, false},
  };
  for (const Move& m : moves) {
    // Put back before Open, which records it as the start; otherwise a case would be measured from
    // where the previous one ended.
    platform.cursor = {400, 300};
    Open(FullScreen);
    platform.cursor = {400 + m.dx, 300 + m.dy};
    Deliver(Of(EventKind::PointerMoved));
    EXPECT_EQ(Closed(), m.closes) << m.dx << "," << m.dy;
  }
}

TEST_F(EventsTest, ThresholdZeroNegativeAndExtremePositions) {
  state.mouseThreshold = 0;
  Open(FullScreen);
  platform.cursor = {401, 300};
  Deliver(Of(EventKind::PointerMoved));
  EXPECT_TRUE(Closed());

  // Signed: a negative threshold closes on any move report, even in place.
  state.mouseThreshold = -1;
  Open(FullScreen);
  platform.cursor = {400, 300};
  Deliver(Of(EventKind::PointerMoved));
  EXPECT_TRUE(Closed());

  // Far-apart positions must not overflow the distance.
  state.mouseThreshold = 50;
  Open(FullScreen);
  // Overwrites the start that Open recorded. The true distance is 4294967295; in 32 signed bits it
  // would wrap to -1, which is not above 50, and the saver would stay open.
  state.startCursor = {INT32_MIN, 0};
  platform.cursor = {INT32_MAX, 0};
  Deliver(Of(EventKind::PointerMoved));
  EXPECT_TRUE(Closed());
}

TEST_F(EventsTest, SlowDriftAddsUp) {
  Open(FullScreen);
  // The start cursor must stay put between reports. If each report moved it, every step would
  // measure 1 and a slow drift would never close the saver.
  for (int step = 1; step <= 50; ++step) {
    platform.cursor = {400 + step, 300};
    Deliver(Of(EventKind::PointerMoved));
  }
  EXPECT_FALSE(Closed());
  platform.cursor = {451, 300};
  Deliver(Of(EventKind::PointerMoved));
  EXPECT_TRUE(Closed());
}

TEST_F(EventsTest, ACloseAskedForBeforeRunsTheClosePathAgain) {
  state.passwordDelay = 0;
  platform.hasPasswordCheck = true;
  platform.verifyAnswer = false;
  Open(FullScreen);
  // The elapsed time must exceed the delay, so even a delay of 0 needs one tick before a close
  // asks for the password.
  platform.tick += 1;
  Deliver(Key(false));
  EXPECT_EQ(platform.Count("Verify"), 1);
  // The system's commands stay refused; a plain close now asks again.
  Deliver(Close(true));
  EXPECT_EQ(platform.Count("Verify"), 1);
  platform.verifyAnswer = true;
  Deliver(Close(false));
  EXPECT_EQ(platform.Count("Verify"), 2);
  EXPECT_TRUE(Closed());
}

class PasswordTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    platform.hasPasswordCheck = true;
  }
  // A key handled `elapsed` ms after the surface was made.
  void KeyAfter(uint32_t elapsed) {
    // Unsigned addition, so a large elapsed time wraps past zero just as the tick counter does.
    platform.tick = state.startTick + elapsed;
    Deliver(Key(false));
  }
};

TEST_F(PasswordTest, DelayEdges) {
  struct DelayCase {
    uint32_t delaySeconds;
    uint32_t elapsed;
    bool asks;
  };
  // The limit is seconds times 1000, and only more than that asks. 4294968 s is 4294968000 ms,
  // which would wrap to 704 in 32 bits, so a wrapped product would wrongly ask at 705. The largest
  // delay would likewise wrap to 4294966296, below its elapsed time.
  const DelayCase cases[] = {
      {15, 14500, false}, {15, 15000, false}, {15, 15001, true}, {0, 0, false}, {0, 1, true},
      // No delay wraps to a short one: past 49 days it never asks.
      {4294967, 4294967000u, false}, {4294967, 4294967001u, true},
      {4294968, 705, false}, {0xFFFFFFFFu, 0xFFFFFFFFu, false},
  };
  for (const DelayCase& c : cases) {
    state.passwordDelay = c.delaySeconds;
    state.closeRequested = 0;
    Open(FullScreen);
    KeyAfter(c.elapsed);
    EXPECT_EQ(platform.Count("Verify"), c.asks ? 1 : 0)
        << c.delaySeconds << " s, " << c.elapsed << " ms";
    EXPECT_TRUE(Closed()) << "the answer was yes or no check was needed";
  }
}

TEST_F(PasswordTest, TickWrapBetweenCreationAndClose) {
  // Made 4096 ms before the counter wraps; closed after it.
  for (uint32_t elapsed : {5000u, 20000u}) {
    // 5000 ms later the counter reads 5000 - 4096 = 904, and 20000 ms later 15904. Unsigned
    // subtraction of the start tick still gives back 5000 and 20000, one on each side of the 15
    // second delay.
    platform.tick = 0xFFFFF000u;
    Open(FullScreen);
    KeyAfter(elapsed);
    EXPECT_LT(platform.tick, 0xFFFFF000u) << "wrapped";
    EXPECT_EQ(platform.Count("Verify"), elapsed > 15000 ? 1 : 0) << elapsed;
    EXPECT_TRUE(Closed());
  }
}

TEST_F(PasswordTest, RefusalKeepsRunningWithFreshStartCursor) {
  Open(FullScreen);
  platform.verifyAnswer = false;
  // Runs while the prompt is up, the only moment at which checkingPassword is 1 and the cursor is
  // shown again.
  platform.duringVerify = [this] {
    EXPECT_EQ(state.checkingPassword, 1);
    EXPECT_TRUE(platform.cursorShown);
    platform.cursor = {900, 900};  // the user moved while answering
  };
  KeyAfter(20000);
  EXPECT_FALSE(Closed());
  EXPECT_EQ(state.checkingPassword, 0);
  EXPECT_EQ(state.closeRequested, 1) << "never cleared";
  EXPECT_EQ(state.startCursor.x, 900);
  EXPECT_EQ(state.startCursor.y, 900);
  EXPECT_EQ(platform.log, (std::vector<std::string>{"ShowCursor shown", "Verify",
                                                    "ShowCursor hidden"}));
  // Within the threshold of the new start, a move closes nothing.
  platform.cursor = {940, 860};
  EXPECT_TRUE(Deliver(Of(EventKind::PointerMoved)));
  // Measured from the old start (400, 300) this move would be 540 and 560 pixels, and with the
  // delay long past it would have asked a second time.
  EXPECT_EQ(platform.Count("Verify"), 1);
}

TEST_F(PasswordTest, YesClosesAfterTheCheckEnds) {
  Open(FullScreen);
  KeyAfter(20000);
  EXPECT_EQ(platform.log, (std::vector<std::string>{"ShowCursor shown", "Verify",
                                                    "ShowCursor hidden", "DestroySurface"}));
  // A key after the surface is destroyed must neither keep the loop going nor destroy it again.
  EXPECT_FALSE(Deliver(Key(false))) << "closed once";
  EXPECT_EQ(platform.Count("DestroySurface"), 1);
}

TEST_F(PasswordTest, WithoutACheckClosesWithoutAsking) {
  platform.hasPasswordCheck = false;
  Open(FullScreen);
  // Well past the delay, so the missing check alone explains why nothing is asked. The cursor is
  // not touched either.
  KeyAfter(60000);
  EXPECT_EQ(platform.log, (std::vector<std::string>{"DestroySurface"}));
}

}  // namespace
}  // namespace vorlash
