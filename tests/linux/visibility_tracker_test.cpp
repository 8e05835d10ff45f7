// Whether the saver's window can be seen, from X events of the test's own:
// which events hide it, which show it again, which say nothing, and that
// the host hears of a change once.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/x11/visibility_tracker.h"

namespace vorlash {
namespace {

constexpr Window kSaver = 0x400002;
constexpr Window kParent = 0x600ee5;    // the settings window's preview pane
constexpr Window kTopLevel = 0x600007;  // the settings window
constexpr Window kFrame = 0x200010;     // a window manager's frame
constexpr Window kOther = 0x700001;

XEvent Visibility(Window window, int state) {
  XEvent event{};
  event.xvisibility.type = VisibilityNotify;
  event.xvisibility.window = window;
  event.xvisibility.state = state;
  return event;
}

// As StructureNotify on the window itself reports it.
XEvent Unmap(Window window) {
  XEvent event{};
  event.xunmap.type = UnmapNotify;
  event.xunmap.event = window;
  event.xunmap.window = window;
  return event;
}

XEvent Map(Window window) {
  XEvent event{};
  event.xmap.type = MapNotify;
  event.xmap.event = window;
  event.xmap.window = window;
  return event;
}

XEvent Reparent(Window window, Window parent) {
  XEvent event{};
  event.xreparent.type = ReparentNotify;
  event.xreparent.event = window;
  event.xreparent.window = window;
  event.xreparent.parent = parent;
  return event;
}

XEvent Configure(Window window) {
  XEvent event{};
  event.xconfigure.type = ConfigureNotify;
  event.xconfigure.event = window;
  event.xconfigure.window = window;
  event.xconfigure.width = 10;
  event.xconfigure.height = 10;
  return event;
}

struct Step {
  const char* what;
  XEvent event;
  std::optional<bool> change;  // what the host is told after it
};

// Feeds the steps to a tracker started on the saver's window under the
// preview pane and the settings window, viewable.
void Replay(const char* story, const std::vector<Step>& steps) {
  VisibilityTracker tracker;
  tracker.Start(kSaver, {kParent, kTopLevel});
  tracker.SetViewable(true);
  EXPECT_EQ(tracker.TakeChange(), std::nullopt) << story << ": visible from the start";
  for (const Step& step : steps) {
    EXPECT_EQ(tracker.Observe(step.event), VisibilityTracker::Outcome::Other)
        << story << ": " << step.what;
    EXPECT_EQ(tracker.TakeChange(), step.change) << story << ": " << step.what;
  }
}

TEST(VisibilityTracker, UnmappedAncestorsAndFullCoverHideItAndVisibilityShowsItAgain) {
  Replay("the settings window iconified and restored",
      {{"the settings window unmapped", Unmap(kTopLevel), false},
       {"unmapped again", Unmap(kTopLevel), std::nullopt},
       // Viewable again only once the server says so: another window of the
       // chain may still be unmapped.
       {"the settings window mapped", Map(kTopLevel), std::nullopt},
       {"the server sees it again", Visibility(kSaver, VisibilityUnobscured), true}});
  Replay("the pane unmapped, then mapped back under a cover",
      {{"the pane unmapped", Unmap(kParent), false},
       {"the pane mapped", Map(kParent), std::nullopt},
       {"viewable, fully covered", Visibility(kSaver, VisibilityFullyObscured), std::nullopt},
       {"uncovered in part", Visibility(kSaver, VisibilityPartiallyObscured), true}});
  Replay("covered and uncovered",
      {{"partly covered", Visibility(kSaver, VisibilityPartiallyObscured), std::nullopt},
       {"fully covered", Visibility(kSaver, VisibilityFullyObscured), false},
       {"still covered", Visibility(kSaver, VisibilityFullyObscured), std::nullopt},
       {"uncovered", Visibility(kSaver, VisibilityUnobscured), true}});
  Replay("covered, then unmapped and shown again",
      {{"fully covered", Visibility(kSaver, VisibilityFullyObscured), false},
       {"the settings window unmapped", Unmap(kTopLevel), std::nullopt},
       {"mapped, uncovered", Visibility(kSaver, VisibilityUnobscured), true}});
  Replay("the saver's own window unmapped",
      {{"unmapped", Unmap(kSaver), false},
       {"seen again", Visibility(kSaver, VisibilityUnobscured), true}});
}

TEST(VisibilityTracker, EventsOfOtherWindowsAndOtherKindsSayNothing) {
  Replay("other windows",
      {{"another window unmapped", Unmap(kOther), std::nullopt},
       {"another window covered", Visibility(kOther, VisibilityFullyObscured), std::nullopt},
       {"the pane resized", Configure(kParent), std::nullopt},
       {"the pane mapped", Map(kParent), std::nullopt},
       {"another window reparented", Reparent(kOther, kFrame), std::nullopt}});
}

TEST(VisibilityTracker, AWindowManagerFrameIsWatchedOnceItHoldsTheTopLevel) {
  VisibilityTracker tracker;
  tracker.Start(kSaver, {kParent, kTopLevel});
  tracker.SetViewable(true);
  EXPECT_EQ(tracker.Observe(Reparent(kTopLevel, kFrame)),
            VisibilityTracker::Outcome::AncestorsMoved);
  EXPECT_EQ(tracker.Observe(Reparent(kParent, kOther)), VisibilityTracker::Outcome::AncestorsMoved)
      << "any window of the chain";
  EXPECT_EQ(tracker.Observe(Reparent(kSaver, kOther)), VisibilityTracker::Outcome::AncestorsMoved);
  tracker.Rewatch({kParent, kTopLevel, kFrame});
  tracker.SetViewable(true);
  EXPECT_EQ(tracker.TakeChange(), std::nullopt);
  // The frame unmapped: its window manager iconified the settings window.
  tracker.Observe(Unmap(kFrame));
  EXPECT_EQ(tracker.TakeChange(), false);
  tracker.Observe(Visibility(kSaver, VisibilityUnobscured));
  EXPECT_EQ(tracker.TakeChange(), true);
  // A window that left the chain says nothing any more.
  tracker.Rewatch({kParent, kTopLevel});
  tracker.Observe(Unmap(kFrame));
  EXPECT_EQ(tracker.TakeChange(), std::nullopt);
}

TEST(VisibilityTracker, AParentNeverMappedStartsHiddenAndTheAnswerIsTakenInOrder) {
  VisibilityTracker tracker;
  tracker.Start(kSaver, {kParent});
  tracker.SetViewable(false);
  EXPECT_EQ(tracker.TakeChange(), false) << "told at once";
  EXPECT_EQ(tracker.TakeChange(), std::nullopt) << "and once";
  tracker.Observe(Map(kParent));
  EXPECT_EQ(tracker.TakeChange(), std::nullopt);
  tracker.Observe(Visibility(kSaver, VisibilityUnobscured));
  EXPECT_EQ(tracker.TakeChange(), true);

  // Mapped and seen, then the parent unmapped, all before the server's
  // answer (not viewable): the events still to come end where it did.
  tracker.Start(kSaver, {kParent});
  tracker.SetViewable(false);
  tracker.Observe(Visibility(kSaver, VisibilityUnobscured));
  tracker.Observe(Unmap(kParent));
  EXPECT_EQ(tracker.TakeChange(), false);
}

TEST(VisibilityTracker, StoppedItWatchesNothing) {
  VisibilityTracker tracker;
  tracker.Observe(Unmap(0));
  EXPECT_EQ(tracker.TakeChange(), std::nullopt) << "never started";
  tracker.Start(kSaver, {kParent});
  tracker.Stop();
  EXPECT_EQ(tracker.Observe(Reparent(kParent, kFrame)), VisibilityTracker::Outcome::Other);
  tracker.Observe(Unmap(kParent));
  tracker.Observe(Visibility(kSaver, VisibilityFullyObscured));
  EXPECT_EQ(tracker.TakeChange(), std::nullopt);
}

}  // namespace
}  // namespace vorlash
