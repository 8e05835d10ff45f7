// The Wayland layer's own choices, without a compositor: what the seat's
// news become, which EGL config draws, and which window system a command
// runs on.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <EGL/egl.h>

#include <vector>

#include "platform/linux/window_system.h"
#include "platform/wayland/wayland_egl.h"
#include "platform/wayland/wayland_input.h"

namespace vorlash {
namespace {

// Three surfaces: the picture on an output at the layout's origin, and
// covers on outputs right of it and below it.
int kPicture, kRightCover, kLowerCover, kStranger;
// The ids are the addresses of four separate ints, so each compares unequal to the others and to
// nullptr, which the focus test passes for a surface the compositor has forgotten. The ints'
// values are never used.
const WaylandInput::SurfaceId picture = &kPicture;
const WaylandInput::SurfaceId rightCover = &kRightCover;
const WaylandInput::SurfaceId lowerCover = &kLowerCover;
const WaylandInput::SurfaceId stranger = &kStranger;  // not the saver's

// Stranger is deliberately not placed, since being placed is what makes a surface the saver's own.
// Cases call this anew, so no focus, pointer origin or queued event carries over from one to the
// next.
WaylandInput Placed() {
  WaylandInput input;
  input.PlaceSurface(picture, 0, 0);
  input.PlaceSurface(rightCover, 1920, 0);
  input.PlaceSurface(lowerCover, 0, 1080);
  return input;
}

// Takes events until Next() comes back empty, which also uses them up: a second call returns just
// what was queued since the first. The counts in the pointer tests depend on this.
std::vector<Event> Drain(WaylandInput& input) {
  std::vector<Event> events;
  while (std::optional<Event> event = input.Next()) events.push_back(*event);
  return events;
}

TEST(WaylandInput, KeysWithAltAndF10AreSystemKeysAndAltF4IsTheSystemClose) {
  struct KeyCase {
    const char* what;
    uint32_t keysym;
    // Whether Alt is held while the key goes down. It is false in the Alt_L, Alt_R and Meta_L
    // rows, which shows that those keys are system keys by themselves, while AltGr is not.
    bool alt;
    EventKind kind;
    bool system;  // the system key, or the system's close
  } cases[] = {
      {"a", XKB_KEY_a, false, EventKind::KeyPressed, false},
      {"Escape", XKB_KEY_Escape, false, EventKind::KeyPressed, false},
      {"Shift_L", XKB_KEY_Shift_L, false, EventKind::KeyPressed, false},
      {"F4 alone", XKB_KEY_F4, false, EventKind::KeyPressed, false},
      {"AltGr (ISO_Level3_Shift)", XKB_KEY_ISO_Level3_Shift, false, EventKind::KeyPressed, false},
      {"a key with no symbol", XKB_KEY_NoSymbol, false, EventKind::KeyPressed, false},
      {"Alt_L", XKB_KEY_Alt_L, false, EventKind::KeyPressed, true},
      {"Alt_R", XKB_KEY_Alt_R, false, EventKind::KeyPressed, true},
      {"Meta_L", XKB_KEY_Meta_L, false, EventKind::KeyPressed, true},
      {"alt+x", XKB_KEY_x, true, EventKind::KeyPressed, true},
      {"F10", XKB_KEY_F10, false, EventKind::KeyPressed, true},
      {"alt+F4", XKB_KEY_F4, true, EventKind::CloseRequested, true},
  };
  for (const KeyCase& c : cases) {
    WaylandInput input = Placed();
    // One press must give exactly one event, so alt+F4 yields the close request alone, with no key
    // press beside it.
    input.KeyPressed(c.keysym, c.alt);
    const std::vector<Event> events = Drain(input);
    ASSERT_EQ(events.size(), 1u) << c.what;
    EXPECT_EQ(events[0].kind, c.kind) << c.what;
    // The flag compared depends on the kind of event: systemKey for a key press, systemCommand for
    // a close request. For alt+F4 this checks that the close is marked as the system's, and for
    // F10 that the key is.
    EXPECT_EQ(c.kind == EventKind::KeyPressed ? events[0].systemKey : events[0].systemCommand,
              c.system)
        << c.what;
  }
}

TEST(WaylandInput, TheThreeMainButtonsPressAndNoOtherDoes) {
  struct ButtonCase {
    uint32_t code;
    bool presses;
    // Read only when presses is true; in the other rows Button::Left merely fills the field.
    Button button;
  } cases[] = {{BTN_LEFT, true, Button::Left},    {BTN_MIDDLE, true, Button::Middle},
               {BTN_RIGHT, true, Button::Right},  {BTN_SIDE, false, Button::Left},
               {BTN_EXTRA, false, Button::Left},  {BTN_FORWARD, false, Button::Left}};
  for (const ButtonCase& c : cases) {
    WaylandInput input = Placed();
    input.ButtonPressed(c.code);
    const std::vector<Event> events = Drain(input);
    // This has to be an ASSERT: when a press is expected but the queue is empty, the test must
    // stop before events[0] is read.
    ASSERT_EQ(events.size(), c.presses ? 1u : 0u) << std::hex << c.code;
    if (c.presses) {
      EXPECT_EQ(events[0].kind, EventKind::ButtonPressed);
      EXPECT_EQ(events[0].button, c.button) << std::hex << c.code;
    }
  }
}

// Each step: the keyboard enters (+) or leaves (-) a surface, or a batch
// of events ends (|); whether the activation counts as lost at the end.
TEST(WaylandInput, FocusIsLostOnlyWhenNoSaverSurfaceKeepsItAtTheEndOfABatch) {
  struct Step {
    char what;  // '+', '-', '|', 'g' (the seat's keyboard goes) or 'x' (removed)
    // Null for the steps that take no surface ('|' and 'g'). With '-' a null is real input: a
    // leave whose surface is no longer known, which must not count as a loss.
    WaylandInput::SurfaceId surface;
  };
  struct FocusCase {
    const char* what;
    std::vector<Step> steps;
    int lost;  // ActivationLost events
  } cases[] = {
      {"leaves the picture for another program", {{'+', picture}, {'|', nullptr}, {'-', picture}, {'|', nullptr}}, 1},
      {"moves from the picture to a cover in one batch",
       {{'+', picture}, {'|', nullptr}, {'-', picture}, {'+', rightCover}, {'|', nullptr}}, 0},
      {"then leaves the cover too",
       {{'+', picture}, {'-', picture}, {'+', rightCover}, {'|', nullptr}, {'-', rightCover}, {'|', nullptr}}, 1},
      {"comes back in a later batch: lost meanwhile",
       {{'+', picture}, {'|', nullptr}, {'-', picture}, {'|', nullptr}, {'+', picture}, {'|', nullptr}}, 1},
      {"never had it", {{'-', picture}, {'|', nullptr}}, 0},
      {"another program's surface", {{'+', stranger}, {'-', stranger}, {'|', nullptr}}, 0},
      {"a surface of ours that the compositor has forgotten", {{'+', picture}, {'-', nullptr}, {'|', nullptr}}, 0},
      {"the keyboard goes away", {{'+', picture}, {'|', nullptr}, {'g', nullptr}, {'|', nullptr}}, 0},
      {"two leaves in one batch ask once",
       {{'+', picture}, {'+', rightCover}, {'|', nullptr}, {'-', picture}, {'-', rightCover}, {'|', nullptr}}, 1},
      {"a removed surface keeps no focus",
       {{'+', picture}, {'+', rightCover}, {'|', nullptr}, {'x', rightCover}, {'-', picture}, {'|', nullptr}}, 1},
      {"a batch's moved focus is spent with it: removing the surface later is no loss",
       {{'+', picture}, {'|', nullptr}, {'-', picture}, {'+', rightCover}, {'|', nullptr},
        {'x', rightCover}, {'|', nullptr}}, 0},
      {"a removed surface is no saver surface any more",
       {{'+', picture}, {'|', nullptr}, {'x', rightCover}, {'+', rightCover}, {'-', picture}, {'|', nullptr}}, 1},
      {"after the keyboard went, only what it enters again has the focus",
       {{'+', picture}, {'+', rightCover}, {'|', nullptr}, {'g', nullptr}, {'+', picture}, {'|', nullptr},
        {'-', picture}, {'|', nullptr}}, 1},
  };
  // Moving from the picture to a cover shows the rule: the leave alone would be a loss, but the
  // enter arrives before '|', so a saver surface has the focus when the batch is judged and the
  // count is 0. With a '|' between leave and enter, as in the "comes back in a later batch" row,
  // the count is 1.
  for (const FocusCase& c : cases) {
    WaylandInput input = Placed();
    for (const Step& step : c.steps) {
      switch (step.what) {
        case '+': input.KeyboardEnter(step.surface); break;
        case '-': input.KeyboardLeave(step.surface); break;
        case 'g': input.KeyboardGone(); break;
        case 'x': input.RemoveSurface(step.surface); break;
        // Stands for '|'. Losses are decided here and not at the leave itself, so a row without a
        // closing '|' would leave its last steps unjudged.
        default: input.EndOfBatch(); break;
      }
    }
    int lost = 0;
    for (const Event& event : Drain(input)) {
      // Any other kind fails as well, so entering, leaving and removing surfaces must not queue
      // events of their own.
      EXPECT_EQ(event.kind, EventKind::ActivationLost) << c.what;
      ++lost;
    }
    EXPECT_EQ(lost, c.lost) << c.what;
  }
}

TEST(WaylandInput, TheCompositorClosingASurfaceIsALossOfActivation) {
  WaylandInput input = Placed();
  // Unlike a keyboard leave, this needs neither an earlier focus nor an EndOfBatch() to produce
  // its event.
  input.CloseAsked();
  const std::vector<Event> events = Drain(input);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, EventKind::ActivationLost);
}

TEST(WaylandInput, ThePointerCountsFromWhereItFirstEnteredAcrossSurfaces) {
  WaylandInput input = Placed();
  // Before any enter the host reads its start position: (0, 0), and
  // motion for no saver surface moves nothing.
  EXPECT_EQ(input.CursorPosition().x, 0);
  EXPECT_EQ(input.CursorPosition().y, 0);
  // No surface has been entered, so these coordinates have nothing to be measured from and must
  // not become the starting point either.
  input.PointerMotion(500, 500);
  EXPECT_TRUE(Drain(input).empty());

  // First enter on the right cover, at 100.75, 200 of it.
  input.PointerEnter(rightCover, 100.75, 200);
  // The first enter queues an event although the position stays at (0, 0). It fixes the origin in
  // layout coordinates: 1920 + 100.75 across and 200 down, that is (2020.75, 200).
  ASSERT_EQ(Drain(input).size(), 1u);
  EXPECT_EQ(input.CursorPosition().x, 0);
  EXPECT_EQ(input.CursorPosition().y, 0);

  // Motion is given in the coordinates of the surface under the pointer: 1920 + 150.75 - 2020.75 =
  // 50 across, and 250 - 200 = 50 down.
  input.PointerMotion(150.75, 250);
  EXPECT_EQ(input.CursorPosition().x, 50);
  EXPECT_EQ(input.CursorPosition().y, 50);
  ASSERT_EQ(Drain(input).size(), 1u);
  EXPECT_EQ(Drain(input).size(), 0u);

  // A leave of a surface the pointer is not on changes nothing.
  input.PointerLeave(picture);
  // The same place as before still queues an event, so this shows that the right cover is still
  // the entered surface after the stray leave.
  input.PointerMotion(150.75, 250);
  EXPECT_EQ(Drain(input).size(), 1u);

  // Onto the picture at its right edge: 1920 + 100 left of the origin.
  input.PointerLeave(rightCover);
  input.PointerEnter(picture, 1919, 200);
  // 1919 - 2020.75 is -101.75, and the expected -101 has the fraction dropped towards zero;
  // rounding down would give -102.
  EXPECT_EQ(input.CursorPosition().x, -101);
  EXPECT_EQ(input.CursorPosition().y, 0);
  // Down onto the lower cover, in its own coordinates.
  input.PointerLeave(picture);
  input.PointerEnter(lowerCover, 2020, 10);
  // 2020 - 2020.75 is -0.75, which again loses its fraction and becomes 0.
  EXPECT_EQ(input.CursorPosition().x, 0);
  EXPECT_EQ(input.CursorPosition().y, 1080 + 10 - 200);
  // One event for each of the two enters since the last drain; the leaves add none.
  EXPECT_EQ(Drain(input).size(), 2u);

  // Over another program's surface nothing is ours to count.
  input.PointerLeave(lowerCover);
  input.PointerEnter(stranger, 5, 5);
  input.PointerMotion(6, 6);
  EXPECT_TRUE(Drain(input).empty());
  // The last count is kept while the pointer is elsewhere, and is not reset to zero.
  EXPECT_EQ(input.CursorPosition().y, 1080 + 10 - 200);
}

TEST(WaylandInput, ACoverPlacedAnewIsMeasuredAtItsNewPlace) {
  WaylandInput input = Placed();
  input.PointerEnter(picture, 10, 10);
  // Placing a known surface again replaces its offset. The origin stays at (10, 10) from the enter
  // on the picture, so the cover's left edge counts as 2560 - 10 = 2550; the old place would give
  // 1910.
  input.PlaceSurface(rightCover, 2560, 0);  // its output's place came later
  input.PointerLeave(picture);
  input.PointerEnter(rightCover, 0, 10);
  EXPECT_EQ(input.CursorPosition().x, 2550);
  // A removed surface takes its focus and pointer with it, and no event.
  input.KeyboardEnter(rightCover);
  input.RemoveSurface(rightCover);
  // Empties the queue of what the earlier enters left, so the final check sees only what the
  // motion and the end of the batch add after the removal.
  Drain(input);
  input.PointerMotion(5, 5);
  input.EndOfBatch();
  EXPECT_TRUE(Drain(input).empty());
}

// A config that meets every condition of the rule when alpha is 0. The tests below spoil one
// property at a time, so a refusal can be put down to that property alone.
WaylandEglConfigFacts WindowConfig(int alpha, int depth = 0) {
  WaylandEglConfigFacts config;
  config.surfaceType = EGL_WINDOW_BIT | EGL_PBUFFER_BIT;
  config.renderableType = EGL_OPENGL_BIT | EGL_OPENGL_ES2_BIT;
  config.colorBufferType = EGL_RGB_BUFFER;
  config.red = config.green = config.blue = 8;
  config.alpha = alpha;
  config.depth = depth;
  return config;
}

TEST(WaylandEglRule, AnOpaqueWindowConfigForDesktopGlWithTheFewestExtraBits) {
  WaylandEglConfigFacts pbufferOnly = WindowConfig(0);
  pbufferOnly.surfaceType = EGL_PBUFFER_BIT;
  WaylandEglConfigFacts esOnly = WindowConfig(0);
  esOnly.renderableType = EGL_OPENGL_ES2_BIT;
  WaylandEglConfigFacts deep = WindowConfig(0);
  deep.red = deep.green = deep.blue = 10;
  WaylandEglConfigFacts luminance = WindowConfig(0);
  luminance.colorBufferType = EGL_LUMINANCE_BUFFER;
  struct Case {
    const char* what;
    std::vector<WaylandEglConfigFacts> configs;
    // The index of the chosen config within configs, or -1 when none will do.
    int expected;
  } cases[] = {
      {"alpha first in the list", {WindowConfig(8), WindowConfig(0, 24)}, 1},
      {"the leanest opaque one", {WindowConfig(0, 24), WindowConfig(0), WindowConfig(0, 16)}, 1},
      {"no window, ES only, 10 bits, luminance", {pbufferOnly, esOnly, deep, luminance}, -1},
      {"alpha only", {WindowConfig(8)}, -1},
      {"none", {}, -1},
  };
  // Being opaque is a condition, not a preference: alpha 8 without depth loses to alpha 0 with
  // depth 24, and alone it gives -1. Among opaque ones the extra bits decide, so depths 24, 0 and
  // 16 give index 1, whatever the order of the list.
  for (const Case& c : cases) EXPECT_EQ(RankWaylandEglConfigs(c.configs), c.expected) << c.what;
}

// A command whose action keeps its default, so that the switch in the command line decides.
HackCommand Windows() { return HackCommand(); }

TEST(WindowSystemChoice, FullScreenGoesToTheCompositorAndWhatXHostsStaysOnX11) {
  HackCommand root;
  // For this action and DrawIntoWindow the command line in the table is empty: the action alone
  // must lead to X11, even with a compositor named.
  root.action = HackCommand::DrawIntoRoot;
  HackCommand windowId;
  windowId.action = HackCommand::DrawIntoWindow;
  struct Case {
    const char* what;
    HackCommand command;
    const char* commandLine;
    // Null and the empty string both count as no compositor.
    const char* waylandDisplay;
    // When set, it outweighs a named compositor: the same /s that would try Wayland first stays on
    // X11.
    const char* screensaverWindow;
    WindowSystem expected;
  } cases[] = {
      {"/s", Windows(), "\"saver\" /s", "wayland-1", nullptr, WindowSystem::WaylandThenX11},
      {"-S", Windows(), "\"saver\" -S", "wayland-1", nullptr, WindowSystem::WaylandThenX11},
      {"/save", Windows(), "\"saver\" /save", "wayland-1", nullptr, WindowSystem::WaylandThenX11},
      {"/s without a compositor", Windows(), "\"saver\" /s", nullptr, nullptr, WindowSystem::X11},
      {"/s with an empty name", Windows(), "\"saver\" /s", "", nullptr, WindowSystem::X11},
      {"/s that an X daemon started", Windows(), "\"saver\" /s", "wayland-1", "0x400001",
       WindowSystem::X11},
      {"/p 1234", Windows(), "\"saver\" /p 1234", "wayland-1", nullptr, WindowSystem::X11},
      {"/c 1234", Windows(), "\"saver\" /c 1234", "wayland-1", nullptr, WindowSystem::X11},
      {"/c", Windows(), "\"saver\" /c", "wayland-1", nullptr, WindowSystem::X11},
      {"no switch", Windows(), "\"saver\"", "wayland-1", nullptr, WindowSystem::X11},
      {"/a", Windows(), "\"saver\" /a", "wayland-1", nullptr, WindowSystem::X11},
      {"/x", Windows(), "\"saver\" /x", "wayland-1", nullptr, WindowSystem::X11},
      {"--root", root, "", "wayland-1", nullptr, WindowSystem::X11},
      {"--window-id", windowId, "", "wayland-1", nullptr, WindowSystem::X11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseWindowSystem(c.command, c.commandLine, c.waylandDisplay, c.screensaverWindow),
              c.expected)
        << c.what;
  }
}

}  // namespace
}  // namespace vorlash
