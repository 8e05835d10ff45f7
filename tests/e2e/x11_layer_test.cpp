// The X11 layer's pure parts: event translation, the message queue's order
// and the command line. No X server needed.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "platform/x11/command_line.h"
#include "platform/x11/event_translation.h"
#include "platform/x11/message_queue.h"

namespace vorlash {
namespace {

constexpr Window kSaver = 0x400002;
constexpr Atom kProtocols = 301;
constexpr Atom kDelete = 302;
const TranslationAtoms kAtoms{kProtocols, kDelete};

XEvent KeyEvent(unsigned int state) {
  XEvent event{};
  event.xkey.type = KeyPress;
  event.xkey.window = kSaver;
  event.xkey.state = state;
  return event;
}

struct KeyCase {
  const char* what;
  unsigned int state;
  KeySym keysym;
  MessageKind kind;
  uintptr_t wParam;
};

TEST(TranslateEvent, KeysWithAltAndF10AreSystemKeysAndAltF4AsksToClose) {
  const KeyCase cases[] = {
      {"a", 0, XK_a, MessageKind::KeyDown, XK_a},
      {"shift+a", ShiftMask, XK_a, MessageKind::KeyDown, XK_a},
      {"ctrl+Escape", ControlMask, XK_Escape, MessageKind::KeyDown, XK_Escape},
      {"Shift_L alone", 0, XK_Shift_L, MessageKind::KeyDown, XK_Shift_L},
      {"F4 without Alt", 0, XK_F4, MessageKind::KeyDown, XK_F4},
      {"Alt_L alone", 0, XK_Alt_L, MessageKind::Other, XK_Alt_L},
      {"Meta_L alone", 0, XK_Meta_L, MessageKind::Other, XK_Meta_L},
      {"alt+x", Mod1Mask, XK_x, MessageKind::Other, XK_x},
      {"F10", 0, XK_F10, MessageKind::Other, XK_F10},
      {"alt+F4", Mod1Mask, XK_F4, MessageKind::SysCommand, kScClose},
      {"ctrl+alt+F4", Mod1Mask | ControlMask, XK_F4, MessageKind::SysCommand, kScClose},
  };
  for (const KeyCase& c : cases) {
    Message out[2];
    ASSERT_EQ(TranslateEvent(KeyEvent(c.state), kSaver, c.keysym, kAtoms, out), 1) << c.what;
    EXPECT_EQ(out[0].kind, c.kind) << c.what;
    EXPECT_EQ(out[0].wParam, c.wParam) << c.what;
    EXPECT_EQ(out[0].window, static_cast<WindowHandle>(kSaver)) << c.what;
  }
}

TEST(TranslateEvent, OnlyTheThreeMainButtonsPress) {
  const MessageKind expected[] = {
      MessageKind::Other,           MessageKind::LeftButtonDown, MessageKind::MiddleButtonDown,
      MessageKind::RightButtonDown, MessageKind::Other,          MessageKind::Other,
      MessageKind::Other,           MessageKind::Other,          MessageKind::Other,
      MessageKind::Other};
  for (unsigned int button = 1; button <= 9; ++button) {
    XEvent event{};
    event.xbutton.type = ButtonPress;
    event.xbutton.window = kSaver;
    event.xbutton.button = button;
    event.xbutton.x = 3;
    event.xbutton.y = 4;
    Message out[2];
    ASSERT_EQ(TranslateEvent(event, kSaver, NoSymbol, kAtoms, out), 1) << button;
    EXPECT_EQ(out[0].kind, expected[button]) << button;
    EXPECT_EQ(out[0].lParam, (4 << 16) | 3) << button;
  }
}

TEST(TranslateEvent, MotionSetsTheCursorBeforeTheMove) {
  XEvent event{};
  event.xmotion.type = MotionNotify;
  event.xmotion.window = kSaver;
  Message out[2];
  ASSERT_EQ(TranslateEvent(event, kSaver, NoSymbol, kAtoms, out), 2);
  EXPECT_EQ(out[0].kind, MessageKind::SetCursor);
  EXPECT_EQ(out[1].kind, MessageKind::MouseMove);
}

struct FocusCase {
  int type;
  int mode;
  int detail;
  int count;
  uintptr_t wParam;
};

TEST(TranslateEvent, FocusChangesActivateButGrabsAndPointerFocusDoNot) {
  const FocusCase cases[] = {
      {FocusOut, NotifyNormal, NotifyNonlinear, 1, 0},
      {FocusOut, NotifyWhileGrabbed, NotifyAncestor, 1, 0},
      {FocusIn, NotifyNormal, NotifyNonlinear, 1, 1},
      {FocusOut, NotifyGrab, NotifyNonlinear, 0, 0},
      {FocusOut, NotifyUngrab, NotifyNonlinear, 0, 0},
      {FocusIn, NotifyGrab, NotifyAncestor, 0, 0},
      {FocusOut, NotifyNormal, NotifyInferior, 0, 0},
      {FocusOut, NotifyNormal, NotifyPointer, 0, 0},
      {FocusOut, NotifyNormal, NotifyPointerRoot, 0, 0},
  };
  for (const FocusCase& c : cases) {
    XEvent event{};
    event.xfocus.type = c.type;
    event.xfocus.window = kSaver;
    event.xfocus.mode = c.mode;
    event.xfocus.detail = c.detail;
    Message out[2];
    const int count = TranslateEvent(event, kSaver, NoSymbol, kAtoms, out);
    ASSERT_EQ(count, c.count) << c.type << " " << c.mode << " " << c.detail;
    if (count == 1) {
      EXPECT_EQ(out[0].kind, MessageKind::Activate);
      EXPECT_EQ(out[0].wParam, c.wParam);
    }
  }
}

TEST(TranslateEvent, WindowManagerCloseBecomesTheCloseCommand) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = kSaver;
  event.xclient.message_type = kProtocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(kDelete);
  Message out[2];
  ASSERT_EQ(TranslateEvent(event, kSaver, NoSymbol, kAtoms, out), 1);
  EXPECT_EQ(out[0].kind, MessageKind::SysCommand);
  EXPECT_EQ(out[0].wParam, kScClose);

  event.xclient.data.l[0] = static_cast<long>(kDelete + 1);  // another protocol
  EXPECT_EQ(TranslateEvent(event, kSaver, NoSymbol, kAtoms, out), 0);
}

TEST(TranslateEvent, OnlyTheSaverWindowsOwnEventsCount) {
  XEvent destroy{};
  destroy.xdestroywindow.type = DestroyNotify;
  destroy.xdestroywindow.event = kSaver;
  destroy.xdestroywindow.window = kSaver;
  Message out[2];
  ASSERT_EQ(TranslateEvent(destroy, kSaver, NoSymbol, kAtoms, out), 1);
  EXPECT_EQ(out[0].kind, MessageKind::Destroy);

  destroy.xdestroywindow.window = kSaver + 1;  // a child's destruction
  EXPECT_EQ(TranslateEvent(destroy, kSaver, NoSymbol, kAtoms, out), 0);

  XEvent key = KeyEvent(0);
  key.xkey.window = kSaver + 1;
  EXPECT_EQ(TranslateEvent(key, kSaver, XK_a, kAtoms, out), 0);
  EXPECT_EQ(TranslateEvent(KeyEvent(0), 0, XK_a, kAtoms, out), 0);

  XEvent expose{};
  expose.xexpose.type = Expose;
  expose.xexpose.window = kSaver;
  EXPECT_EQ(TranslateEvent(expose, kSaver, NoSymbol, kAtoms, out), 0);
}

Message Posted(WindowHandle window, MessageKind kind) { return Message{window, kind, 0, 0, 0}; }

TEST(MessageQueue, PostedMessagesThenTheQuitThenTranslatedOnes) {
  MessageQueue queue;
  const Message translated[2] = {Posted(7, MessageKind::SetCursor),
                                 Posted(7, MessageKind::MouseMove)};
  queue.PushTranslated(translated, 2);
  queue.PostQuit(3);
  queue.Post(Posted(7, MessageKind::Close));
  queue.Post(Posted(7, MessageKind::Other));

  const MessageKind order[] = {MessageKind::Close, MessageKind::Other, MessageKind::Quit,
                               MessageKind::SetCursor, MessageKind::MouseMove};
  for (MessageKind kind : order) {
    Message next{};
    ASSERT_TRUE(queue.TakeNext(&next));
    EXPECT_EQ(next.kind, kind);
    if (kind == MessageKind::Quit) {
      EXPECT_EQ(next.wParam, 3u);
    }
  }
  Message none{};
  EXPECT_FALSE(queue.TakeNext(&none));
}

TEST(MessageQueue, ADestroyedWindowsMessagesGoButTheQuitStays) {
  MessageQueue queue;
  queue.Post(Posted(7, MessageKind::Close));
  queue.Post(Posted(8, MessageKind::Other));
  const Message translated[1] = {Posted(7, MessageKind::MouseMove)};
  queue.PushTranslated(translated, 1);
  queue.PostQuit(0);
  queue.DropWindow(7);

  Message next{};
  ASSERT_TRUE(queue.TakeNext(&next));
  EXPECT_EQ(next.window, 8u);
  ASSERT_TRUE(queue.TakeNext(&next));
  EXPECT_EQ(next.kind, MessageKind::Quit);
  EXPECT_FALSE(queue.TakeNext(&next));
}

TEST(JoinCommandLine, QuotedPathThenEachArgumentAfterOneBlank) {
  const char* withArgs[] = {"/usr/bin/vorlash saver", "/p", "1234", "x  y"};
  EXPECT_EQ(JoinCommandLine(4, withArgs), "\"/usr/bin/vorlash saver\" /p 1234 x  y");
  const char* alone[] = {"saver"};
  EXPECT_EQ(JoinCommandLine(1, alone), "\"saver\"");
  // A quote in the path would end it early and make the rest the switch.
  const char* quoted[] = {"/tmp/a\"/s", "/c"};
  EXPECT_EQ(JoinCommandLine(2, quoted), "\"/tmp/a/s\" /c");
  const char* empty[] = {"saver", ""};
  EXPECT_EQ(JoinCommandLine(2, empty), "\"saver\" ");
  EXPECT_EQ(JoinCommandLine(0, nullptr), "\"\"");
}

}  // namespace
}  // namespace vorlash
