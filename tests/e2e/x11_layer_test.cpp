// The X11 layer's pure parts: event translation and the command line. No
// X server needed.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "platform/linux/command_line.h"
#include "platform/x11/event_translation.h"

namespace vorlash {
namespace {

// Feeds hand-built XEvent values to TranslateEvent and small argument arrays to JoinCommandLine,
// then compares the results with expected ones. The tests share one window id and one pair of
// atoms, so an event counts as the saver's only when its window field holds that id. The key,
// button and focus tests run through tables of cases, while the others build an event and change
// one field at a time to show which field decides. An empty optional means that the event is to be
// ignored.
constexpr Window kSaver = 0x400002;
// Real atoms come from XInternAtom, which needs a server; these tests only need two ids that
// differ.
constexpr Atom kProtocols = 301;
constexpr Atom kDelete = 302;
const TranslationAtoms kAtoms{kProtocols, kDelete};

// Builds a key press on the saver's window. The keycode stays 0 because the key's meaning reaches
// TranslateEvent separately, as a keysym; only the modifiers travel in the state.
XEvent KeyEvent(unsigned int state) {
  XEvent event{};
  event.xkey.type = KeyPress;
  event.xkey.window = kSaver;
  event.xkey.state = state;
  return event;
}

TEST(TranslateEvent, KeysWithAltAndF10AreSystemKeysAndAltF4IsTheSystemClose) {
  struct KeyCase {
    const char* what;
    unsigned int state;
    KeySym keysym;
    EventKind kind;
    bool system;  // the system key, or the system's close
  };
  const KeyCase cases[] = {
      {"a", 0, XK_a, EventKind::KeyPressed, false},
      {"shift+a", ShiftMask, XK_a, EventKind::KeyPressed, false},
      {"ctrl+Escape", ControlMask, XK_Escape, EventKind::KeyPressed, false},
      {"Shift_L alone", 0, XK_Shift_L, EventKind::KeyPressed, false},
      {"F4 without Alt", 0, XK_F4, EventKind::KeyPressed, false},
      {"Alt_L alone", 0, XK_Alt_L, EventKind::KeyPressed, true},
      {"Meta_L alone", 0, XK_Meta_L, EventKind::KeyPressed, true},
      {"alt+x", Mod1Mask, XK_x, EventKind::KeyPressed, true},
      {"F10", 0, XK_F10, EventKind::KeyPressed, true},
      {"alt+F4", Mod1Mask, XK_F4, EventKind::CloseRequested, true},
      {"ctrl+alt+F4", Mod1Mask | ControlMask, XK_F4, EventKind::CloseRequested, true},
  };
  for (const KeyCase& c : cases) {
    const std::optional<Event> e = TranslateEvent(KeyEvent(c.state), kSaver, c.keysym, kAtoms);
    ASSERT_TRUE(e) << c.what;
    EXPECT_EQ(e->kind, c.kind) << c.what;
    // The flag to check depends on the kind: a key press carries it in systemKey, a close in
    // systemCommand. So alt+x must set systemKey, while alt+F4 must set systemCommand.
    EXPECT_EQ(c.kind == EventKind::KeyPressed ? e->systemKey : e->systemCommand, c.system)
        << c.what;
  }
}

TEST(TranslateEvent, OnlyTheThreeMainButtonsPress) {
  // Indexed by the X button number. X counts buttons from 1, so entry 0 is only filler, and the
  // loop's last button, 9, reads the tenth and last entry. Buttons 4 and up, by convention the
  // wheel and side buttons, must give no event.
  const std::optional<Button> expected[] = {std::nullopt,  Button::Left,  Button::Middle,
                                            Button::Right, std::nullopt, std::nullopt,
                                            std::nullopt,  std::nullopt, std::nullopt,
                                            std::nullopt};
  for (unsigned int button = 1; button <= 9; ++button) {
    XEvent event{};
    event.xbutton.type = ButtonPress;
    event.xbutton.window = kSaver;
    event.xbutton.button = button;
    const std::optional<Event> e = TranslateEvent(event, kSaver, NoSymbol, kAtoms);
    // Presence is compared first and a mismatch ends the test, so the dereference of
    // expected[button] below never meets an empty entry.
    ASSERT_EQ(e.has_value(), expected[button].has_value()) << button;
    if (e) {
      EXPECT_EQ(e->kind, EventKind::ButtonPressed);
      EXPECT_EQ(e->button, *expected[button]) << button;
    }
  }
}

// Checks the type, mode, detail and grab flag together. NotifyGrab and NotifyUngrab only report a
// grab starting or ending, and NotifyInferior means the focus went to a child of the window, so
// none of them is a loss.
TEST(TranslateEvent, FocusIsLostButNotToGrabsOrPointerFocus) {
  struct FocusCase {
    int type;
    int mode;
    int detail;
    bool keyboardGrabbed;  // the saver holds its own keyboard grab
    bool lost;
  };
  // The flag matters only for NotifyWhileGrabbed: FocusOut with NotifyAncestor is a loss when it
  // is false and nothing when it is true, while a NotifyNormal loss counts either way.
  const FocusCase cases[] = {
      {FocusOut, NotifyNormal, NotifyNonlinear, false, true},
      {FocusOut, NotifyNormal, NotifyNonlinear, true, true},
      // Focus moved while a grab holds the keyboard: the saver's own grab
      // keeps the keys; another client's grab ends, and the focus is gone.
      {FocusOut, NotifyWhileGrabbed, NotifyAncestor, false, true},
      {FocusOut, NotifyWhileGrabbed, NotifyNonlinear, true, false},
      {FocusOut, NotifyWhileGrabbed, NotifyAncestor, true, false},
      {FocusIn, NotifyNormal, NotifyNonlinear, false, false},
      {FocusIn, NotifyWhileGrabbed, NotifyNonlinear, true, false},
      {FocusOut, NotifyGrab, NotifyNonlinear, false, false},
      {FocusOut, NotifyUngrab, NotifyNonlinear, false, false},
      {FocusIn, NotifyGrab, NotifyAncestor, false, false},
      {FocusOut, NotifyNormal, NotifyInferior, false, false},
      {FocusOut, NotifyNormal, NotifyPointer, false, false},
      {FocusOut, NotifyNormal, NotifyPointerRoot, false, false},
  };
  for (const FocusCase& c : cases) {
    XEvent event{};
    event.xfocus.type = c.type;
    event.xfocus.window = kSaver;
    event.xfocus.mode = c.mode;
    event.xfocus.detail = c.detail;
    const std::optional<Event> e =
        TranslateEvent(event, kSaver, NoSymbol, kAtoms, c.keyboardGrabbed);
    EXPECT_EQ(e.has_value(), c.lost)
        << c.type << " " << c.mode << " " << c.detail << " grabbed " << c.keyboardGrabbed;
    // The check above does not stop the test on a mismatch, so the event must be tested before it
    // is read.
    if (e) {
      EXPECT_EQ(e->kind, EventKind::ActivationLost);
    }
  }
}

TEST(TranslateEvent, MotionAndTheWindowManagersClose) {
  XEvent motion{};
  motion.xmotion.type = MotionNotify;
  motion.xmotion.window = kSaver;
  ASSERT_TRUE(TranslateEvent(motion, kSaver, NoSymbol, kAtoms));
  EXPECT_EQ(TranslateEvent(motion, kSaver, NoSymbol, kAtoms)->kind, EventKind::PointerMoved);

  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = kSaver;
  event.xclient.message_type = kProtocols;
  // Format 32 makes the payload an array of longs; for WM_PROTOCOLS the first one names the
  // protocol.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(kDelete);
  const std::optional<Event> close = TranslateEvent(event, kSaver, NoSymbol, kAtoms);
  ASSERT_TRUE(close);
  EXPECT_EQ(close->kind, EventKind::CloseRequested);
  EXPECT_TRUE(close->systemCommand);

  // Only the payload changes: 303 instead of 302, under the same message type, so matching
  // WM_PROTOCOLS alone is not enough to close.
  event.xclient.data.l[0] = static_cast<long>(kDelete + 1);  // another protocol
  EXPECT_FALSE(TranslateEvent(event, kSaver, NoSymbol, kAtoms));
}

TEST(TranslateEvent, OnlyTheSaverWindowsOwnEventsCount) {
  XEvent destroy{};
  destroy.xdestroywindow.type = DestroyNotify;
  // A DestroyNotify names two windows: event is the one that receives the report, window the one
  // destroyed. A parent can hear of its children's destruction, so both must be the saver's.
  destroy.xdestroywindow.event = kSaver;
  destroy.xdestroywindow.window = kSaver;
  ASSERT_TRUE(TranslateEvent(destroy, kSaver, NoSymbol, kAtoms));
  EXPECT_EQ(TranslateEvent(destroy, kSaver, NoSymbol, kAtoms)->kind, EventKind::SurfaceGone);

  destroy.xdestroywindow.window = kSaver + 1;  // a child's destruction
  EXPECT_FALSE(TranslateEvent(destroy, kSaver, NoSymbol, kAtoms));

  XEvent key = KeyEvent(0);
  key.xkey.window = kSaver + 1;
  EXPECT_FALSE(TranslateEvent(key, kSaver, XK_a, kAtoms));
  EXPECT_FALSE(TranslateEvent(KeyEvent(0), 0, XK_a, kAtoms));
  key.xkey.window = 0;  // without a saver window nothing counts, not even "window 0"
  // Here the event's window and the saver's id are both 0, so a plain comparison would match; the
  // zero id has to be ruled out separately.
  EXPECT_FALSE(TranslateEvent(key, 0, XK_a, kAtoms));

  // The right window is not enough either: an event type the saver has no use for gives nothing.
  XEvent expose{};
  expose.xexpose.type = Expose;
  expose.xexpose.window = kSaver;
  EXPECT_FALSE(TranslateEvent(expose, kSaver, NoSymbol, kAtoms));
}

// Only the path is quoted. Later arguments are copied as they are, so the two blanks inside "x  y"
// survive and the boundary between arguments is not marked.
TEST(JoinCommandLine, QuotedPathThenEachArgumentAfterOneBlank) {
  const char* withArgs[] = {"/usr/bin/vorlash saver", "/p", "1234", "x  y"};
  EXPECT_EQ(JoinCommandLine(4, withArgs), "\"/usr/bin/vorlash saver\" /p 1234 x  y");
  const char* alone[] = {"saver"};
  EXPECT_EQ(JoinCommandLine(1, alone), "\"saver\"");
  // A quote in the path would end it early and make the rest the switch.
  const char* quoted[] = {"/tmp/a\"/s", "/c"};
  EXPECT_EQ(JoinCommandLine(2, quoted), "\"/tmp/a/s\" /c");
  const char* empty[] = {"saver", ""};
  // An empty argument still brings its separating blank, hence the trailing one.
  EXPECT_EQ(JoinCommandLine(2, empty), "\"saver\" ");
  EXPECT_EQ(JoinCommandLine(0, nullptr), "\"\"");
  // The count decides, whatever the array holds.
  EXPECT_EQ(JoinCommandLine(0, alone), "\"\"");
  // A count of 1 with no array must give the same empty quoted path, so the pointer is checked as
  // well as the count.
  EXPECT_EQ(JoinCommandLine(1, nullptr), "\"\"");
}

}  // namespace
}  // namespace vorlash
