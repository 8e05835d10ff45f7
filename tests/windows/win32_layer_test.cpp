// The Win32 layer against the real system calls (Windows, or Wine).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/config_dialog.h"
#include "platform/win32/module_resources.h"
#include "platform/win32/monitor_covers.h"
#include "platform/win32/password_services.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/surface_messages.h"
#include "platform/win32/system_gl.h"
#include "platform/win32/system_library.h"
#include "platform/win32/win32_headers.h"
#include "platform/win32/win32_platform.h"
#include "render/runtime_random.h"

namespace vorlash::win32 {
namespace {

// Each row runs with the full-screen flag on and off and must come out the same, so for these
// messages the flag may change neither the event nor the default handling.
TEST(SurfaceMessages, InputBecomesEventsAndKeepsTheDefaultHandling) {
  struct Row {
    UINT message;
    WPARAM wParam;
    // Empty means that the message yields no event; the default handling is still expected for it.
    std::optional<EventKind> kind;
  };
  // In the row with 0x10000 the low word is 0, which is WA_INACTIVE, and the high word is the
  // minimised flag. A comparison of the whole wParam with WA_INACTIVE would miss that loss of
  // activation.
  const Row rows[] = {
      {WM_KEYDOWN, 'A', EventKind::KeyPressed},
      {WM_SYSKEYDOWN, VK_F10, EventKind::KeyPressed},
      {WM_LBUTTONDOWN, 0, EventKind::ButtonPressed},
      {WM_RBUTTONDOWN, 0, EventKind::ButtonPressed},
      {WM_MBUTTONDOWN, 0, EventKind::ButtonPressed},
      {WM_MOUSEMOVE, 0, EventKind::PointerMoved},
      // Activation words: only the low word counts.
      {WM_ACTIVATE, WA_INACTIVE, EventKind::ActivationLost},
      {WM_ACTIVATE, 0x10000, EventKind::ActivationLost},
      {WM_ACTIVATE, WA_ACTIVE, std::nullopt},
      {WM_ACTIVATE, WA_CLICKACTIVE, std::nullopt},
      {WM_ACTIVATEAPP, 0, EventKind::ActivationLost},
      {WM_ACTIVATEAPP, 1, std::nullopt},
      {WM_NCACTIVATE, 0, EventKind::ActivationLost},
      {WM_NCACTIVATE, 1, std::nullopt},
      // Releases, the wheel and characters are no events.
      {WM_KEYUP, 'A', std::nullopt},
      {WM_SYSKEYUP, VK_MENU, std::nullopt},
      {WM_LBUTTONUP, 0, std::nullopt},
      {WM_MOUSEWHEEL, 0, std::nullopt},
      {WM_XBUTTONDOWN, 0, std::nullopt},
      {WM_CHAR, 'a', std::nullopt},
      {WM_PAINT, 0, std::nullopt},
  };
  for (bool fullScreen : {true, false}) {
    for (const Row& row : rows) {
      const SurfaceMessage m = TranslateSurfaceMessage(row.message, row.wParam, fullScreen);
      // This must be an ASSERT: the check below reads the event through the pointer, which needs
      // one to be there whenever the row names a kind.
      ASSERT_EQ(m.event.has_value(), row.kind.has_value()) << row.message << " " << row.wParam;
      if (row.kind) {
        EXPECT_EQ(m.event->kind, *row.kind) << row.message;
      }
      EXPECT_TRUE(m.callDefault) << row.message;
    }
  }
  // The same virtual key differs by its message: F4 pressed with Alt arrives as WM_SYSKEYDOWN and
  // sets systemKey, while F4 alone arrives as WM_KEYDOWN and leaves it false.
  EXPECT_TRUE(TranslateSurfaceMessage(WM_SYSKEYDOWN, VK_F4, true).event->systemKey);
  EXPECT_FALSE(TranslateSurfaceMessage(WM_KEYDOWN, VK_F4, true).event->systemKey);
  EXPECT_EQ(TranslateSurfaceMessage(WM_RBUTTONDOWN, 0, true).event->button, Button::Right);
  EXPECT_EQ(TranslateSurfaceMessage(WM_MBUTTONDOWN, 0, true).event->button, Button::Middle);
}

TEST(SurfaceMessages, SystemCommandsRefusedInFullScreenOnly) {
  struct Row {
    WPARAM command;
    bool fullScreen;
    bool refused;
  };
  // SC_CLOSE is 0xF060, so SC_CLOSE | 2 is 0xF062. Windows uses the low four bits of the command
  // itself, and the row expects the command to be compared with these bits included: 0xF062 is not
  // refused.
  const Row rows[] = {
      {SC_CLOSE, true, true},       {SC_SCREENSAVE, true, true},
      {SC_CLOSE | 2, true, false},  {SC_MINIMIZE, true, false},
      {SC_CLOSE, false, false},     {SC_SCREENSAVE, false, false},
  };
  for (const Row& row : rows) {
    const SurfaceMessage m = TranslateSurfaceMessage(WM_SYSCOMMAND, row.command, row.fullScreen);
    // A refusal has two halves that must go together: the default handling is held back and the
    // host gets an event. One column therefore gives the expected result of both checks.
    EXPECT_EQ(!m.callDefault, row.refused) << row.command << " " << row.fullScreen;
    EXPECT_EQ(m.event.has_value(), row.refused) << row.command;
    if (m.event) {
      EXPECT_EQ(m.event->kind, EventKind::CloseRequested);
      EXPECT_TRUE(m.event->systemCommand);
    }
  }
  // A close message is the host's to decide, never the default's.
  for (bool fullScreen : {true, false}) {
    // Unlike SC_CLOSE, WM_CLOSE has the same outcome in both modes. Its event has systemCommand
    // false, which is how the host tells a plain close from a system command.
    const SurfaceMessage close = TranslateSurfaceMessage(WM_CLOSE, 0, fullScreen);
    EXPECT_FALSE(close.callDefault);
    ASSERT_TRUE(close.event);
    EXPECT_EQ(close.event->kind, EventKind::CloseRequested);
    EXPECT_FALSE(close.event->systemCommand);
  }
}

TEST(PixelFormat, AsksForExactlyTheNamedFields) {
  PIXELFORMATDESCRIPTOR expected;
  // The comparison below covers the whole structure, so each field not set here, the depth and
  // stencil bits among them, must be zero in the saver's descriptor too.
  std::memset(&expected, 0, sizeof expected);
  expected.nSize = sizeof expected;
  expected.nVersion = 1;
  expected.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  expected.iPixelType = PFD_TYPE_RGBA;
  expected.cColorBits = 32;
  const PIXELFORMATDESCRIPTOR actual = SaverPixelFormat();
  EXPECT_EQ(std::memcmp(&actual, &expected, sizeof expected), 0);
}

// Takes whatever the thread still has queued, a quit included.
void DrainThreadQueue() {
  MSG msg;
  // The messages are dropped without being dispatched. WM_PAINT is not removed by PeekMessage
  // while a window still has a region to paint, so call this when the thread has no such window,
  // as SetUp and TearDown do; otherwise the loop may not end.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// The real surface: its window, its procedure and the loop's polling.
class SurfaceTest : public ::testing::Test {
 protected:
  // A quit belongs to the thread and not to a window, so one left by an earlier test would turn up
  // among this test's events and upset the exact counts.
  void SetUp() override { DrainThreadQueue(); }
  // The order matters: the GL context goes before the window it draws to, the surface before its
  // parent, and the queue is emptied last because destroying the surface posts a quit. Some tests
  // have already released or destroyed these, or never made them, so both platform calls must bear
  // that.
  void TearDown() override {
    platform.ReleaseGl();
    platform.DestroySurface();
    if (parent != nullptr) DestroyWindow(parent);
    DrainThreadQueue();
  }
  // Runs until PollEvent has nothing more to answer. Tests call it once after creating a surface
  // to throw away the events of the creation, and again to collect the ones they cause themselves.
  std::vector<Event> PollAll() {
    std::vector<Event> events;
    while (const std::optional<Event> e = platform.PollEvent()) events.push_back(*e);
    return events;
  }
  // The window is kept in the fixture so that TearDown destroys it. A test in which the parent is
  // destroyed earlier must set the member back to null.
  HWND MakeParent() {
    parent = CreateWindowExA(0, "STATIC", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                             200, 150, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    return parent;
  }

  // Google Test builds a new fixture object for each test, so no surface, cursor wish or monitor
  // source carries over from one test to the next.
  Win32Platform platform{GetModuleHandleA(nullptr), SW_SHOW};
  HWND parent = nullptr;
};

// True when all the bits of the mask are set, not just one of them: a mask of two styles needs
// both.
bool HasExStyle(HWND window, LONG style) {
  return (GetWindowLongA(window, GWL_EXSTYLE) & style) == style;
}

TEST_F(SurfaceTest, FullScreenCoversTheScreenAndRefusesTheSystemsCommands) {
  ASSERT_EQ(platform.CreateSurface(SurfaceKind::FullScreen, kNoWindow), SurfaceSetup::Created);
  HWND window = platform.SurfaceWindow();
  EXPECT_EQ(platform.Size().width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(platform.Size().height, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_TRUE(HasExStyle(window, WS_EX_TOPMOST | WS_EX_TOOLWINDOW))
      << "above always-on-top windows, no taskbar entry";
  // Takes the events of the creation away, so that the count of three below covers nothing but the
  // three messages sent here.
  PollAll();

  // A message sent within the same thread runs the window procedure before SendMessageA returns.
  // The events then wait in the platform until they are polled, in the order of sending: two
  // refused commands, then the plain close.
  EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
  EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(IsWindow(window)) << "neither the commands nor the close destroy it";
  const std::vector<Event> events = PollAll();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_TRUE(events[0].systemCommand);
  EXPECT_TRUE(events[1].systemCommand);
  EXPECT_EQ(events[2].kind, EventKind::CloseRequested);
  EXPECT_FALSE(events[2].systemCommand);

  platform.DestroySurface();
  EXPECT_FALSE(IsWindow(window));
  // Nothing for the surface after the host's own destruction; the quit
  // that every destruction posts ends a loop that still runs.
  const std::vector<Event> after = PollAll();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].kind, EventKind::Quit);
}

// The lookup goes with the context: it is null before CreateGl and null again after ReleaseGl. A
// name the driver does not know answers null and not a stray address.
TEST_F(SurfaceTest, TheContextsEntryPointsBeyondOpenGl11AreFoundWhileItLives) {
  EXPECT_EQ(platform.GlFunctions(), nullptr) << "no context yet";
  ASSERT_EQ(platform.CreateSurface(SurfaceKind::FullScreen, kNoWindow), SurfaceSetup::Created);
  ASSERT_EQ(platform.CreateGl(), GlSetup::Ready);
  const GlFunctionLookup lookup = platform.GlFunctions();
  ASSERT_NE(lookup, nullptr);
  EXPECT_NE(lookup("glBindBuffer"), nullptr) << "Wine's OpenGL has buffer objects";
  EXPECT_EQ(lookup("glNoSuchFunctionAnywhere"), nullptr);
  platform.ReleaseGl();
  EXPECT_EQ(platform.GlFunctions(), nullptr);
}

TEST_F(SurfaceTest, PreviewPassesTheCloseCommandToTheDefaultWhichAsksToClose) {
  ASSERT_EQ(platform.CreateSurface(SurfaceKind::Preview,
                                   reinterpret_cast<NativeWindow>(MakeParent())),
            SurfaceSetup::Created);
  // GetWindowRect includes the caption and the frame. The client area would be smaller, so this
  // tells the two sizes apart.
  RECT outer;
  GetWindowRect(parent, &outer);
  EXPECT_EQ(platform.Size().width, outer.right - outer.left) << "the parent's outer size";
  EXPECT_EQ(platform.Size().height, outer.bottom - outer.top);
  PollAll();
  // The default handling of SC_CLOSE sends WM_CLOSE to the same window. That is why one event
  // comes out, with systemCommand false, and the window stays until the host decides.
  SendMessageA(platform.SurfaceWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
  const std::vector<Event> events = PollAll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, EventKind::CloseRequested);
  EXPECT_FALSE(events[0].systemCommand);
  EXPECT_TRUE(IsWindow(platform.SurfaceWindow()));
}

TEST_F(SurfaceTest, APreviewGoesWithItsParent) {
  ASSERT_EQ(platform.CreateSurface(SurfaceKind::Preview,
                                   reinterpret_cast<NativeWindow>(MakeParent())),
            SurfaceSetup::Created);
  PollAll();
  // Destroying a window destroys its children with it, so the surface goes here without a call to
  // DestroySurface.
  DestroyWindow(parent);
  // Cleared so that TearDown does not destroy a handle that is no longer valid.
  parent = nullptr;
  const std::vector<Event> events = PollAll();
  // Only the first and the last event are fixed: the surface's end comes first and the quit comes
  // last. The test leaves open what lies between.
  ASSERT_GE(events.size(), 1u);
  EXPECT_EQ(events[0].kind, EventKind::SurfaceGone);
  EXPECT_EQ(events.back().kind, EventKind::Quit);
  EXPECT_EQ(platform.SurfaceWindow(), nullptr);
}

TEST_F(SurfaceTest, NoParentNoPreview) {
  EXPECT_EQ(platform.CreateSurface(SurfaceKind::Preview, kNoWindow), SurfaceSetup::Failed);
  // After the failed creation there is no window to choose a pixel format for, and CreateGl must
  // report that as an ordinary failure.
  EXPECT_EQ(platform.CreateGl(), GlSetup::NoPixelFormat);
}

// A child of the desktop would be a full-screen window that no input closes.
TEST_F(SurfaceTest, NoPreviewOnTheDesktop) {
  EXPECT_EQ(platform.CreateSurface(SurfaceKind::Preview,
                                   reinterpret_cast<NativeWindow>(GetDesktopWindow())),
            SurfaceSetup::Failed);
  EXPECT_EQ(platform.SurfaceWindow(), nullptr);
}

TEST_F(SurfaceTest, AHugeParentIsTakenAtMost16384PixelsASide) {
  // A pop-up without a frame, which the system lets be this wide.
  parent = CreateWindowExA(0, "STATIC", "huge", WS_POPUP, 0, 0, 40000, 10, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(parent, nullptr);
  RECT outer;
  GetWindowRect(parent, &outer);
  // The test means something only if the system really granted the width. With a parent cut to the
  // screen's size the limit would never be reached.
  ASSERT_EQ(outer.right - outer.left, 40000);
  ASSERT_EQ(platform.CreateSurface(SurfaceKind::Preview, reinterpret_cast<NativeWindow>(parent)),
            SurfaceSetup::Created);
  // Each side is limited by itself: 40000 becomes 16384, while the height of 10 lies under the
  // limit and stays.
  EXPECT_EQ(platform.Size().width, 16384);
  EXPECT_EQ(platform.Size().height, 10);
  RECT child;
  // The window itself must have the limited width, not just the size that the platform reports.
  GetWindowRect(platform.SurfaceWindow(), &child);
  EXPECT_EQ(child.right - child.left, 16384);
}

// Showing, hiding and minimising can cause other events as well; these are left out, and the order
// of the rest is kept. An empty result means that no change was reported.
std::vector<bool> VisibilityChanges(const std::vector<Event>& events) {
  std::vector<bool> changes;
  for (const Event& e : events) {
    if (e.kind == EventKind::VisibilityChanged) changes.push_back(e.visible);
  }
  return changes;
}

// The parent a display settings dialog would give: a control inside a
// framed window, which the user may minimise.
TEST_F(SurfaceTest, APreviewSaysWhenItCanBeSeenOnlyWhenThatChanges) {
  // The surface becomes a grandchild of the frame. Hiding or minimising the frame leaves the
  // visible style of the windows inside it as it was, so the surface's own style is not enough to
  // tell whether it can be seen.
  HWND frame = MakeParent();
  HWND control = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 152, 112, frame,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(control, nullptr);
  ASSERT_EQ(platform.CreateSurface(SurfaceKind::Preview, reinterpret_cast<NativeWindow>(control)),
            SurfaceSetup::Created);
  EXPECT_EQ(VisibilityChanges(PollAll()), std::vector<bool>{}) << "seen from the start";
  struct Step {
    HWND window;
    int show;
    std::vector<bool> changes;
  };
  // The steps build on each other, so their order counts. From seen, hiding the frame gives false,
  // hiding it again gives nothing, and showing it gives true. The last step hides the surface's
  // own window while its parents stay visible.
  const Step steps[] = {
      {frame, SW_HIDE, {false}},     {frame, SW_HIDE, {}},   {frame, SW_SHOW, {true}},
      {frame, SW_MINIMIZE, {false}}, {frame, SW_RESTORE, {true}},
      {control, SW_HIDE, {false}},   {control, SW_SHOW, {true}},
      {platform.SurfaceWindow(), SW_HIDE, {false}},
  };
  for (const Step& step : steps) {
    ShowWindow(step.window, step.show);
    EXPECT_EQ(VisibilityChanges(PollAll()), step.changes)
        << (step.window == frame ? "frame " : "control or child ") << step.show;
    EXPECT_EQ(VisibilityChanges(PollAll()), std::vector<bool>{}) << "said once";
  }
}

TEST_F(SurfaceTest, APreviewOfAParentNeverShownStartsUnseen) {
  // Without WS_VISIBLE the parent starts hidden. A surface counts as seen until told otherwise, so
  // the one event here is false, where the test above expects none at the start.
  parent = CreateWindowExA(0, "STATIC", "hidden", WS_OVERLAPPEDWINDOW, 10, 10, 200, 150, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_EQ(platform.CreateSurface(SurfaceKind::Preview, reinterpret_cast<NativeWindow>(parent)),
            SurfaceSetup::Created);
  EXPECT_EQ(VisibilityChanges(PollAll()), std::vector<bool>{false});
}

TEST(MonitorCovers, EveryMonitorBesideThePrimaryOnce) {
  const RECT primary{0, 0, 800, 600};
  const std::vector<MonitorArea> monitors = {
      {{0, 0, 800, 600}, true},         // the primary itself
      {{800, 0, 1440, 480}, false},     // beside it
      {{-1024, -100, 0, 668}, false},   // left of it, higher up
      {{0, 0, 400, 300}, false},        // a mirror of part of the primary
      {{800, 0, 1440, 480}, false},     // the same monitor again
      {{1440, 0, 1440, 480}, false},    // no pixels
      {{700, 500, 1000, 800}, false},   // over the primary's corner
      {{0, 600, 800, 1200}, true},      // said to be primary: the saver's own
  };
  // Eight areas leave three covers, in the order of the list. The area at (700, 500) shares just
  // 100 by 100 pixels with the primary and is kept whole; the one of 400 by 300 lies wholly inside
  // it and is dropped. The last is dropped for its flag alone, as it does not overlap the primary.
  const std::vector<RECT> covers = CoverRects(monitors, primary);
  const RECT expected[] = {{800, 0, 1440, 480}, {-1024, -100, 0, 668}, {700, 500, 1000, 800}};
  ASSERT_EQ(covers.size(), 3u);
  for (size_t i = 0; i < covers.size(); ++i) {
    EXPECT_TRUE(EqualRect(&covers[i], &expected[i])) << i;
  }
  EXPECT_TRUE(CoverRects({}, primary).empty()) << "no monitor calls: no covers";
  EXPECT_TRUE(CoverRects({{primary, true}}, primary).empty());
}

// Stands in for the system's list of monitors. The first entry has the real screen's size, because
// that is what the full-screen surface covers; the other two lie to its right and its left.
std::vector<MonitorArea> TwoMonitorsBeside() {
  const LONG w = GetSystemMetrics(SM_CXSCREEN);
  const LONG h = GetSystemMetrics(SM_CYSCREEN);
  return {{{0, 0, w, h}, true}, {{w, 0, w + 320, 240}, false}, {{-200, 0, 0, 100}, false}};
}

// GW_HWNDNEXT steps to the next window further down, so the walk starts just under the upper
// window and ends at the bottom. A window does not count as below itself.
bool BelowInZOrder(HWND lower, HWND upper) {
  for (HWND w = GetWindow(upper, GW_HWNDNEXT); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == lower) return true;
  }
  return false;
}

TEST_F(SurfaceTest, FullScreenCoversTheOtherMonitorsInBlackBelowItself) {
  // Set before CreateSurface, since the covers are expected to exist as soon as that call returns.
  platform.SetMonitorSource(&TwoMonitorsBeside);
  ASSERT_EQ(platform.CreateSurface(SurfaceKind::FullScreen, kNoWindow), SurfaceSetup::Created);
  HWND window = platform.SurfaceWindow();
  // This is a copy of the handles, so that the windows can still be asked after once
  // DestroySurface has emptied the platform's own list.
  const std::vector<HWND> covers = platform.CoverWindows();
  ASSERT_EQ(covers.size(), 2u);
  const std::vector<MonitorArea> monitors = TwoMonitorsBeside();
  for (size_t i = 0; i < covers.size(); ++i) {
    RECT rect;
    GetWindowRect(covers[i], &rect);
    // Entry 0 of the list is the primary, which gets no cover, so cover i belongs to monitor i +
    // 1.
    EXPECT_TRUE(EqualRect(&rect, &monitors[i + 1].rect)) << i;
    EXPECT_TRUE(IsWindowVisible(covers[i]));
    EXPECT_TRUE(HasExStyle(covers[i], WS_EX_TOPMOST | WS_EX_TOOLWINDOW));
    // The background brush belongs to the window class, and the default erasing of the background
    // fills the window with it.
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(GetClassLongPtrA(covers[i], GCLP_HBRBACKGROUND)),
              GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(BelowInZOrder(covers[i], window)) << i;
    EXPECT_NE(GetActiveWindow(), covers[i]) << "the saver's window keeps the activation";
  }
  PollAll();

  // Input on a cover is the saver's: the same events, so the same rules.
  HWND cover = covers[0];
  // Windows asks this before a click activates a window. With MA_NOACTIVATE the cover stays
  // inactive, so the saver's window does not lose the activation, and the click itself is still
  // delivered.
  EXPECT_EQ(SendMessageA(cover, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(window),
                         MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_NOACTIVATE);
  SendMessageA(cover, WM_KEYDOWN, 'A', 0);
  SendMessageA(cover, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  SendMessageA(cover, WM_MOUSEMOVE, 0, 0);
  SendMessageA(cover, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(SendMessageA(cover, WM_SYSCOMMAND, SC_CLOSE, 0), 0) << "refused";
  const std::vector<Event> events = PollAll();
  std::vector<EventKind> kinds;
  for (const Event& e : events) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<EventKind>{EventKind::KeyPressed, EventKind::ButtonPressed,
                                           EventKind::PointerMoved, EventKind::ActivationLost,
                                           EventKind::CloseRequested}));
  platform.ShowCursor(false);
  // Sets a visible cursor first, so that the null found below can only come from the cover's
  // answer to WM_SETCURSOR.
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  SendMessageA(cover, WM_SETCURSOR, reinterpret_cast<WPARAM>(cover), HTCLIENT);
  EXPECT_EQ(GetCursor(), nullptr) << "no cursor over a cover either";

  platform.DestroySurface();
  for (HWND c : covers) EXPECT_FALSE(IsWindow(c));
  EXPECT_TRUE(platform.CoverWindows().empty());
  const std::vector<Event> after = PollAll();
  ASSERT_EQ(after.size(), 1u) << "the covers' going says nothing";
  EXPECT_EQ(after[0].kind, EventKind::Quit);
}

TEST_F(SurfaceTest, APreviewIsNoTopmostWindowAndHasNoCovers) {
  // The same source gives two covers in full screen, so the empty list below is due to the preview
  // and not to a lack of monitors.
  platform.SetMonitorSource(&TwoMonitorsBeside);
  ASSERT_EQ(platform.CreateSurface(SurfaceKind::Preview,
                                   reinterpret_cast<NativeWindow>(MakeParent())),
            SurfaceSetup::Created);
  EXPECT_TRUE(platform.CoverWindows().empty());
  EXPECT_FALSE(HasExStyle(platform.SurfaceWindow(), WS_EX_TOPMOST));
}

// The error box, run modally; timers play the world around it.
HWND g_doomedParent = nullptr;
// A timer procedure is handed no pointer of the caller's, so the tests and the procedures share
// these globals. A test must set its flag to false before it shows the box.
bool g_boxStuck = false;
HWND g_underTheBox = nullptr;
bool g_boxAbove = false;

void CALLBACK DestroyParentUnderTheBox(HWND, UINT, UINT_PTR timer, DWORD) {
  // A message box is a dialog of the system's class #32770, and "Error" is the caption the tests
  // give it. Until the box is up nothing is found, and the timer simply ticks again.
  if (FindWindowA("#32770", "Error") == nullptr) return;
  // Stopped before the parent is destroyed, so that no further tick can destroy the same handle
  // again.
  KillTimer(nullptr, timer);
  DestroyWindow(g_doomedParent);
}

// Ends a box that stayed, so that the test fails instead of waiting forever.
void CALLBACK EndStuckBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowA("#32770", "Error");
  if (box == nullptr) return;
  KillTimer(nullptr, timer);
  g_boxStuck = true;
  EndDialog(box, IDOK);
}

void CALLBACK AnswerBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowA("#32770", "Error");
  if (box == nullptr) return;
  KillTimer(nullptr, timer);
  // The order of the windows has to be read while the box is still open, so before EndDialog.
  g_boxAbove = BelowInZOrder(g_underTheBox, box);
  EndDialog(box, IDOK);
}

TEST_F(SurfaceTest, APreviewsErrorBoxGoesWithTheParent) {
  ASSERT_EQ(platform.CreateSurface(SurfaceKind::Preview,
                                   reinterpret_cast<NativeWindow>(MakeParent())),
            SurfaceSetup::Created);
  PollAll();
  g_doomedParent = parent;
  g_boxStuck = false;
  // ShowErrorBox returns only when the box is gone, so both timers must be running before it. The
  // box's own message loop dispatches them: the first looks for the box each 50 ms, and the second
  // steps in after 10 seconds if the box is still there.
  const UINT_PTR doom = SetTimer(nullptr, 0, 50, &DestroyParentUnderTheBox);
  const UINT_PTR stuck = SetTimer(nullptr, 0, 10000, &EndStuckBox);
  platform.ShowErrorBox("SetPixelFormat() failed:  Cannot set format specified.", "Error");
  // A timer that never found the box is still running and would tick on into later tests. For one
  // that has already stopped itself, this call merely fails.
  KillTimer(nullptr, doom);
  KillTimer(nullptr, stuck);
  EXPECT_FALSE(g_boxStuck) << "the box stayed after its parent went";
  EXPECT_FALSE(IsWindow(parent));
  parent = nullptr;
  // The surface was destroyed inside the box's message loop, so its quit was posted while that
  // loop was running. It must not be swallowed there, or the saver's own loop would never end.
  const std::vector<Event> events = PollAll();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, EventKind::Quit) << "the loop's end, after the box";
}

TEST_F(SurfaceTest, AFullScreenErrorBoxIsAboveTheTopmostWindow) {
  ASSERT_EQ(platform.CreateSurface(SurfaceKind::FullScreen, kNoWindow), SurfaceSetup::Created);
  g_underTheBox = platform.SurfaceWindow();
  g_boxAbove = false;
  const UINT_PTR answer = SetTimer(nullptr, 0, 50, &AnswerBox);
  platform.ShowErrorBox("ChoosePixelFormat() failed:  Cannot find a suitable pixel format.",
                        "Error");
  KillTimer(nullptr, answer);
  EXPECT_TRUE(g_boxAbove) << "the user could not answer it";
  EXPECT_TRUE(IsWindow(platform.SurfaceWindow())) << "the box does not close the window";
}

TEST_F(SurfaceTest, PollingTranslatesKeysIntoCharacters) {
  ASSERT_EQ(platform.CreateSurface(SurfaceKind::FullScreen, kNoWindow), SurfaceSetup::Created);
  PollAll();
  // Posted and not sent, because the translation into characters happens to messages taken from
  // the queue. The lParam has the form of a real key press: the repeat count 1 in the low word and
  // the scan code 0x1E above it.
  PostMessageA(platform.SurfaceWindow(), WM_KEYDOWN, 'A', 0x001E0001);
  // One poll only: a second one could take the WM_CHAR message that the check below looks for.
  const std::optional<Event> key = platform.PollEvent();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->kind, EventKind::KeyPressed);
  MSG character;
  EXPECT_TRUE(PeekMessageA(&character, platform.SurfaceWindow(), WM_CHAR, WM_CHAR, PM_NOREMOVE))
      << "the key press was translated";
}

DWORD WINAPI SendInactivation(LPVOID window) {
  // Sending to a window of another thread blocks until that thread has handled the message, so
  // this thread stays alive as long as the message is waiting.
  SendMessageA(static_cast<HWND>(window), WM_ACTIVATE, WA_INACTIVE, 0);
  return 0;
}

// Another program taking the foreground sends the activation messages from
// another thread: the poll's look at the queue runs the procedure on them,
// and that same poll answers their event, before the host draws a frame.
TEST_F(SurfaceTest, AnEventSentFromAnotherThreadIsAnsweredByThePollThatTookIt) {
  ASSERT_EQ(platform.CreateSurface(SurfaceKind::FullScreen, kNoWindow), SurfaceSetup::Created);
  PollAll();
  HANDLE sender = CreateThread(nullptr, 0, &SendInactivation, platform.SurfaceWindow(), 0,
                               nullptr);
  ASSERT_NE(sender, nullptr);
  // Waiting for the send to be pending does not take it; the thread ending
  // first would mean that something else did.
  bool pending = false;
  // The high word of the status tells what is in the queue now, without taking it. It is read
  // before each wait because the wait wakes only for messages that arrived since the queue was
  // last looked at. The result WAIT_OBJECT_0 + 1 means a message and goes round again;
  // WAIT_OBJECT_0 means that the sender has ended, and leaves the loop with pending false.
  while (!(pending = (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0) &&
         MsgWaitForMultipleObjects(1, &sender, FALSE, INFINITE, QS_SENDMESSAGE) ==
             WAIT_OBJECT_0 + 1) {
  }
  EXPECT_TRUE(pending) << "the message was handled before the poll";
  const std::optional<Event> first = platform.PollEvent();
  // This wait handles no sent messages, so before the poll it would block for good: the sender
  // would wait for this thread and this thread for the sender. It comes before the ASSERT so that
  // the handle is closed even when the test fails.
  WaitForSingleObject(sender, INFINITE);
  CloseHandle(sender);
  ASSERT_TRUE(first) << "the poll answered no event";
  EXPECT_EQ(first->kind, EventKind::ActivationLost);
}

TEST_F(SurfaceTest, TheCursorFollowsTheHostsWishOnEverySystemAsk) {
  ASSERT_EQ(platform.CreateSurface(SurfaceKind::FullScreen, kNoWindow), SurfaceSetup::Created);
  HWND window = platform.SurfaceWindow();
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  platform.ShowCursor(false);
  SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), HTCLIENT);
  EXPECT_EQ(GetCursor(), nullptr);
  platform.ShowCursor(true);  // a change shows at once
  EXPECT_EQ(GetCursor(), arrow);
  platform.ShowCursor(false);
  EXPECT_EQ(GetCursor(), nullptr);
  // Puts the arrow back without telling the platform, as another window might. The next
  // WM_SETCURSOR must hide it again, although the host's wish has not changed.
  SetCursor(arrow);
  SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), HTCLIENT);
  EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(SurfaceTest, PasswordsOnlyOutsideTheNtFamily) {
  // The comparison works both ways, so the test is valid on either kind of system: null within the
  // NT family, and not null outside it.
  EXPECT_EQ(platform.PasswordCheckOrNull() == nullptr, IsNtFamily());
  EXPECT_NE(platform.PasswordChangeOrNull(), nullptr) << "the change is offered everywhere";
  // Without the library in the system directory, or without the function
  // in it, the saver may close.
  HWND none = nullptr;
  EXPECT_TRUE(PasswordLibraryCheck(none, "vorlash_no_such.cpl").Verify());
  EXPECT_TRUE(PasswordLibraryCheck(none, "kernel32.dll").Verify());
}

// The dialog, run modally; a timer plays the user.
struct DialogScript {
  bool check;  // the box's state to set
  int button;  // IDOK or IDCANCEL
  // Stays -1 if the timer never finds the dialog, which matches neither 0 nor 1 and so fails the
  // test's check.
  int shown = -1;
  bool pressed = false;
  bool stuck = false;  // still open a tick after the press
};
// Points at the case being run, and must be set before the timer starts.
DialogScript* g_script = nullptr;

// The first tick that finds the dialog plays the user. A button that works closes the dialog,
// after which the test stops the timer; a second tick that still finds the dialog therefore means
// that the button did nothing.
void CALLBACK PressDialogButton(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowA(nullptr, "Config dialog");
  if (dialog == nullptr) return;
  if (g_script->pressed) {
    // The press did not end it: end it here, so that the test fails
    // instead of waiting forever.
    KillTimer(nullptr, timer);
    g_script->stuck = true;
    EndDialog(dialog, IDABORT);
    return;
  }
  g_script->pressed = true;
  // The initial state must be read before the next line replaces it.
  g_script->shown = IsDlgButtonChecked(dialog, kCheckUseMirrors) == BST_CHECKED;
  CheckDlgButton(dialog, kCheckUseMirrors, g_script->check ? BST_CHECKED : BST_UNCHECKED);
  // With 1 in the high word, as an accelerator key sends it.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(g_script->button, 1), 0);
}

TEST(ConfigDialog, ShowsTheSettingAndAnswersOkWithTheBoxOrCancelWithNothing) {
  struct Case {
    bool initial;
    DialogScript script;
    std::optional<bool> answer;
  };
  // In the last row the box is ticked and then cancelled. The answer must be empty, which differs
  // from false: nothing is to be stored.
  const Case cases[] = {
      {true, {true, IDOK}, true},
      {true, {false, IDOK}, false},
      {false, {true, IDOK}, true},
      {false, {true, IDCANCEL}, std::nullopt},
  };
  // Copied, because the timer procedure writes its findings into the script and the table is
  // constant.
  for (Case c : cases) {
    g_script = &c.script;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &PressDialogButton);
    const std::optional<bool> answer =
        RunConfigDialog(GetModuleHandleA(nullptr), nullptr, c.initial);
    KillTimer(nullptr, timer);
    EXPECT_FALSE(c.script.stuck) << "the button did not end the dialog";
    EXPECT_EQ(c.script.shown, c.initial ? 1 : 0);
    EXPECT_EQ(answer, c.answer);
  }
  g_script = nullptr;
}

TEST(ConfigDialog, CentredOriginStaysInsideTheBounds) {
  struct Row {
    SIZE size;
    RECT over;
    RECT bounds;
    POINT at;
  };
  // The first row centres at (800 - 100) / 2 = 350 and (600 - 50) / 2 = 275. In the third, 700 +
  // (200 - 100) / 2 = 750 is cut to 800 - 100 = 700, and 575 to 550. For the dialog larger than
  // the screen the right-hand limit would be 800 - 1000 = -200, so the left and top limits must
  // win. In the last, -1024 + (1024 - 100) / 2 = -562.
  const Row rows[] = {
      {{100, 50}, {0, 0, 800, 600}, {0, 0, 800, 600}, {350, 275}},
      {{100, 50}, {100, 100, 400, 300}, {0, 0, 800, 600}, {200, 175}},
      // An owner at the edge, or past it: as close as the screen allows.
      {{100, 50}, {700, 500, 900, 700}, {0, 0, 800, 600}, {700, 550}},
      {{100, 50}, {-300, -300, -100, -100}, {0, 0, 800, 600}, {0, 0}},
      // Larger than the screen: its top-left corner on it.
      {{1000, 700}, {0, 0, 800, 600}, {0, 0, 800, 600}, {0, 0}},
      // A monitor left of the primary.
      {{100, 50}, {-1024, 0, 0, 768}, {-1024, 0, 800, 768}, {-562, 359}},
  };
  for (const Row& row : rows) {
    const POINT at = CentredOrigin(row.size, row.over, row.bounds);
    EXPECT_EQ(at.x, row.at.x) << row.over.left << "," << row.over.top;
    EXPECT_EQ(at.y, row.at.y) << row.over.left << "," << row.over.top;
  }
}

RECT g_dialogRect{0, 0, 0, 0};

void CALLBACK CancelDialogWhereItIs(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowA(nullptr, "Config dialog");
  if (dialog == nullptr) return;
  KillTimer(nullptr, timer);
  // Measured before the cancel, since the dialog and its rectangle are gone afterwards.
  GetWindowRect(dialog, &g_dialogRect);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The resource places it at (0, 0): over the owner's caption, or in the
// screen's corner without one.
TEST(ConfigDialog, OpensCentredOnItsOwnerOrOnTheScreen) {
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 120, 90,
                               460, 340, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(owner, nullptr);
  RECT ownerRect;
  GetWindowRect(owner, &ownerRect);
  RECT work;
  // The work area is the primary screen without the taskbar, so a dialog with no owner is centred
  // on that and not on the full screen.
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // The cast gives both entries the type HWND; with a bare nullptr the list would have no common
  // type and would not compile.
  for (HWND over : {owner, static_cast<HWND>(nullptr)}) {
    // Emptied for each round, so that a dialog the timer never saw leaves a width of zero, which
    // the last check of the loop catches, and not the rectangle of the round before.
    g_dialogRect = RECT{0, 0, 0, 0};
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &CancelDialogWhereItIs);
    RunConfigDialog(GetModuleHandleA(nullptr), over, true);
    KillTimer(nullptr, timer);
    const POINT want = Centre(over != nullptr ? ownerRect : work);
    const POINT got = Centre(g_dialogRect);
    // Halving whole pixels rounds, both in Centre and in the placing, so the centres may differ by
    // one.
    EXPECT_LE(std::abs(got.x - want.x), 1) << (over ? "owner" : "screen");
    EXPECT_LE(std::abs(got.y - want.y), 1) << (over ? "owner" : "screen");
    EXPECT_GT(g_dialogRect.right - g_dialogRect.left, 0);
  }
  DestroyWindow(owner);
}

// The answers drivers give for a function they lack are no address to call.
TEST(SystemGl, AnswersThatStandForNoFunctionAreNull) {
  for (const intptr_t none : {-1, 0, 1, 2, 3}) {
    EXPECT_EQ(UsableGlAddress(none), nullptr) << none;
  }
  // The values -2 and 4 lie right beside the refused ones and must pass. Refusing all negative
  // values would be wrong: in a 32-bit process an address in the upper half is negative as an
  // intptr_t.
  for (const intptr_t address : {-2, 4, 0x10000}) {
    EXPECT_EQ(UsableGlAddress(address), reinterpret_cast<void*>(address)) << address;
  }
}

TEST(SystemLibrary, JoinsTheSystemDirectoryAndTheName) {
  EXPECT_EQ(JoinSystemPath("C:\\WINDOWS\\SYSTEM", "PASSWORD.CPL"),
            "C:\\WINDOWS\\SYSTEM\\PASSWORD.CPL");
  // A root directory already ends in a backslash, so no second one is added.
  EXPECT_EQ(JoinSystemPath("C:\\", "MPR.DLL"), "C:\\MPR.DLL");
  // An empty part makes the whole path empty. Joined as usual, an empty directory would give
  // "\MPR.DLL", which names a file in the root of the current drive.
  EXPECT_EQ(JoinSystemPath("", "MPR.DLL"), "");
  EXPECT_EQ(JoinSystemPath("C:\\WINDOWS", ""), "");
}

TEST(SystemLibrary, LoadsFromTheSystemDirectoryOnly) {
  HMODULE kernel = static_cast<HMODULE>(LoadFromSystemDirectory("kernel32.dll"));
  ASSERT_NE(kernel, nullptr);
  EXPECT_NE(GetProcAddress(kernel, "GetTickCount"), nullptr);
  FreeLibrary(kernel);

  // The build puts a library of this name beside the test program: the
  // search path finds it, the system directory does not have it.
  HMODULE planted = LoadLibraryA("vorlash_planted.dll");
  ASSERT_NE(planted, nullptr) << "the planted library is missing beside the test";
  // Freed first, because Windows can answer a request for a bare name with a module that is
  // already loaded, without searching any directory.
  FreeLibrary(planted);
  EXPECT_EQ(LoadFromSystemDirectory("vorlash_planted.dll"), nullptr);
}

TEST(ModuleResources, FindsRawDataOfTheModule) {
  SetModuleInstance(GetModuleHandleA(nullptr));
  ResourceBytes bytes{nullptr, 0};
  ASSERT_TRUE(FindModuleResource("LAYER_TEST_BYTES", &bytes));
  // Seven letters, a zero and 0x21 make nine bytes. The zero in the middle shows that the length
  // comes from the resource and not from the end of a string.
  ASSERT_EQ(bytes.byteCount, 9u);
  EXPECT_EQ(std::memcmp(bytes.data, "vorlash\0\x21", 9), 0);

  // The count of 77 is a marker: a failed search must leave the caller's structure as it was. A
  // resource that exists but is empty counts as a failure too.
  ResourceBytes untouched{nullptr, 77};
  EXPECT_FALSE(FindModuleResource("NO_SUCH_RESOURCE", &untouched));
  EXPECT_FALSE(FindModuleResource("LAYER_TEST_EMPTY", &untouched));
  EXPECT_EQ(untouched.byteCount, 77u);
}

// The tests make resources missing by listing their names, separated by
// commas: a name counts only whole.
TEST(ModuleResources, TheTestsListOfMissingNamesTakesWholeNamesOnly) {
  SetModuleInstance(GetModuleHandleA(nullptr));
  struct Row {
    const char* list;
    bool found;
  };
  // A listed name is one that is not found, so false marks a match. In the fourth row the first
  // hit follows an X and does not count, and the search must go on to the second, which follows a
  // comma. In the last row both hits touch an underscore, so neither counts.
  const Row rows[] = {
      {"LAYER_TEST_BYTES", false},
      {"OTHER,LAYER_TEST_BYTES", false},
      {"LAYER_TEST_BYTES,OTHER", false},
      {"XLAYER_TEST_BYTES,LAYER_TEST_BYTES", false},
      {"LAYER_TEST", true},
      {"LAYER_TEST_BYTESX", true},
      {"XLAYER_TEST_BYTES", true},
      {"LAYER_TEST_BYTES_,_LAYER_TEST_BYTES", true},
  };
  ResourceBytes bytes{nullptr, 0};
  for (const Row& row : rows) {
    // _putenv changes the environment of this process, and the list is read again at each search,
    // so each row takes effect at once.
    _putenv((std::string("VORLASH_TEST_MISSING_RESOURCES=") + row.list).c_str());
    EXPECT_EQ(FindModuleResource("LAYER_TEST_BYTES", &bytes), row.found) << row.list;
  }
  // An empty name is in every list; asking for one must still return.
  EXPECT_FALSE(FindModuleResource("", &bytes));
  // Giving _putenv an empty value removes the variable. Without this the last row's list would
  // stay in force for the tests that follow.
  _putenv("VORLASH_TEST_MISSING_RESOURCES=");
  EXPECT_TRUE(FindModuleResource("LAYER_TEST_BYTES", &bytes));
}

// The project's own generator, which every platform uses, draws what the
// C runtime of Windows draws.
TEST(RuntimeRandom, MatchesTheWindowsRuntime) {
  for (unsigned seed : {0u, 1u, 77u, 255u}) {
    // Both generators start from the same seed and are drawn from in step. The first difference
    // ends the test, as the draws after it would tell nothing more.
    std::srand(seed);
    RuntimeSrand(seed);
    for (int i = 0; i < 1000; ++i) {
      ASSERT_EQ(RuntimeRand(), std::rand()) << "seed " << seed << ", draw " << i;
    }
  }
}

// The registry of the current user, under a key of the test's own.
class RegistryStoreTest : public ::testing::Test {
 protected:
  static constexpr const char* kKey = "Software\\Kelm\\Vorlash Saver Layer Test";
  // Deleted before the test as well as after it, since a run that was broken off may have left the
  // key behind. If there is no key, the call fails and nothing else happens. RegDeleteKeyA does
  // not delete a key that has subkeys, so a test that makes one must remove it itself.
  void SetUp() override { RegDeleteKeyA(HKEY_CURRENT_USER, kKey); }
  void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kKey); }

  // Writes past the store, straight into the registry, so that the reading tests can use types and
  // sizes other than the DWORD the store writes. The key is created if it is missing. A failed
  // ASSERT here leaves this helper but not the test that called it.
  void SetRaw(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
  }

  RegistryStore store;
};

TEST_F(RegistryStoreTest, OpeningAMissingKeyFailsAndCreatesNothing) {
  SettingsKey key = nullptr;
  EXPECT_FALSE(store.OpenKey(kKey, &key));
  HKEY probe;
  // Asks the registry itself, so that the check does not rest on the store it is testing.
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &probe), ERROR_SUCCESS);
}

TEST_F(RegistryStoreTest, CreatingAKeyTheSystemRefusesFails) {
  // A volatile key holds only volatile keys, and the store makes lasting
  // ones. The volatile key goes under a lasting one: a volatile creation
  // would make its missing parents volatile too.
  const std::string volatileKey = std::string(kKey) + "\\Volatile";
  HKEY parent;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &parent, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(parent);
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, volatileKey.c_str(), 0, nullptr,
                            REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &parent, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(parent);
  SettingsKey key = nullptr;
  EXPECT_FALSE(store.CreateKey((volatileKey + "\\Lasting").c_str(), &key));
  // Removed here because TearDown could not delete the key above it while this subkey exists.
  RegDeleteKeyA(HKEY_CURRENT_USER, volatileKey.c_str());
}

TEST_F(RegistryStoreTest, WritesAFourByteDword) {
  SettingsKey key = nullptr;
  ASSERT_TRUE(store.CreateKey(kKey, &key));
  EXPECT_TRUE(store.SetDwordValue(key, "UseMirrors", 0));
  store.CloseKey(key);

  HKEY raw;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &raw), ERROR_SUCCESS);
  // The value starts at 99 so that the zero expected below must have come from the registry. The
  // size goes in as the room there is and comes back as the number of bytes stored.
  DWORD type = 0, value = 99, size = sizeof value;
  EXPECT_EQ(RegQueryValueExA(raw, "UseMirrors", nullptr, &type,
                             reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  RegCloseKey(raw);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(value, 0u);
}

TEST_F(RegistryStoreTest, ReadsAnyValueOfAtMostFourBytes) {
  // A DWORD of 300 as it lies in memory, low byte first: 0x012C. Stored as REG_BINARY, it must be
  // read just like a REG_DWORD, because the size decides and not the type.
  const unsigned char fourBytes[] = {0x2c, 0x01, 0, 0};
  SetRaw("Binary", REG_BINARY, fourBytes, 4);
  // Four letters and the closing zero make five bytes, one more than the buffer holds.
  SetRaw("Text", REG_SZ, "abcd", 5);
  const DWORD number = 7;
  SetRaw("Number", REG_DWORD, &number, 4);

  SettingsKey key = nullptr;
  ASSERT_TRUE(store.OpenKey(kKey, &key));
  unsigned char buffer[4] = {0, 0, 0, 0};
  uint32_t size = 4;
  EXPECT_TRUE(store.QueryValue(key, "Binary", buffer, &size));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(std::memcmp(buffer, fourBytes, 4), 0);

  // The size is both input and output, and a query that fails may change it as well, so it is set
  // to the buffer's four bytes again before each call.
  size = 4;
  EXPECT_FALSE(store.QueryValue(key, "Text", buffer, &size)) << "five bytes do not fit";
  size = 4;
  EXPECT_FALSE(store.QueryValue(key, "Missing", buffer, &size));
  size = 4;
  EXPECT_TRUE(store.QueryValue(key, "Number", buffer, &size));
  EXPECT_EQ(buffer[0], 7);
  store.CloseKey(key);
}

}  // namespace
}  // namespace vorlash::win32
