// Where the saver finds the primary screen, against a RandR of the test's
// own: Xvfb speaks only RandR 1.6, and its one output always spans the whole
// screen, so neither the older servers' primary output nor RandR's failures
// can be shown on it. The real server's monitors are tested in
// vorlash_x11_platform_test.
#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>
#include <vector>

#include <X11/extensions/Xrandr.h>

#include "platform/x11/primary_output.h"

namespace {

// The XRR functions below carry the library's names and C linkage, so RandR calls made by
// PrimaryScreenArea reach them instead of a server. They answer from the one global `fake`. AreaOf
// copies a case into it, calls PrimaryScreenArea with a hand-made display and checks that the
// lists were returned. The tests are tables of such cases, and `fake` keeps its counters after
// AreaOf, so a test can read them until the next call.
constexpr Window kRoot = 42;
constexpr RROutput kPrimaryOutput = 7;
constexpr RRCrtc kCrtc = 9;

struct Monitor {
  bool primary;
  bool active;
  int x, y, width, height;
};

// What the server answers. Every list it hands out must come back.
struct FakeRandr {
  // The defaults answer every call as RandR 1.6, but with no monitors and a CRTC of zero size, so
  // a case has to supply the rectangle it wants found.
  bool present = true;
  bool versionAnswers = true;
  int major = 1, minor = 6;
  bool monitorsAnswer = true;
  std::vector<Monitor> monitors;
  RROutput primaryOutput = kPrimaryOutput;
  bool resourcesAnswer = true;
  bool outputAnswers = true;
  RRCrtc outputCrtc = kCrtc;
  bool crtcAnswers = true;
  int crtcX = 0, crtcY = 0;
  unsigned int crtcWidth = 0, crtcHeight = 0;

  // Counts calls, not successes: it also rises when the answer is null or an empty list.
  int monitorsAsked = 0;
  // Lists given out less lists freed. Null answers are not counted, so a balanced run ends at
  // zero, while a leak leaves it above and a surplus free below.
  int handedOut = 0;
};

FakeRandr fake;

void CheckRoot(Window root) { EXPECT_EQ(root, kRoot); }

}  // namespace

extern "C" {

Bool XRRQueryExtension(Display*, int* eventBase, int* errorBase) {
  *eventBase = 90;
  *errorBase = 150;
  return fake.present ? True : False;
}

Status XRRQueryVersion(Display*, int* major, int* minor) {
  *major = fake.major;
  *minor = fake.minor;
  return fake.versionAnswers ? 1 : 0;
}

XRRMonitorInfo* XRRGetMonitors(Display*, Window root, Bool activeOnly, int* count) {
  CheckRoot(root);
  ++fake.monitorsAsked;
  *count = 0;
  if (!fake.monitorsAnswer) return nullptr;
  std::vector<XRRMonitorInfo> shown;
  for (const Monitor& m : fake.monitors) {
    // An inactive monitor is dropped only if the caller asked for active ones. XRRMonitorInfo has
    // no field to tell them apart, so the case of an inactive primary depends on that argument.
    if (activeOnly && !m.active) continue;
    XRRMonitorInfo info{};
    info.primary = m.primary ? True : False;
    info.x = m.x;
    info.y = m.y;
    info.width = m.width;
    info.height = m.height;
    shown.push_back(info);
  }
  // Of its exact size, so that a read past it is the sanitizers' to see.
  auto* list = new XRRMonitorInfo[shown.size()];
  std::copy(shown.begin(), shown.end(), list);
  *count = static_cast<int>(shown.size());
  // An empty list counts too, since a zero-length new[] still returns a pointer that has to be
  // freed.
  ++fake.handedOut;
  return list;
}

void XRRFreeMonitors(XRRMonitorInfo* monitors) {
  --fake.handedOut;
  // Matches the new[] in XRRGetMonitors; the allocating and freeing functions have to be replaced
  // together.
  delete[] monitors;
}

RROutput XRRGetOutputPrimary(Display*, Window root) {
  CheckRoot(root);
  return fake.primaryOutput;
}

XRRScreenResources* XRRGetScreenResourcesCurrent(Display*, Window root) {
  CheckRoot(root);
  if (!fake.resourcesAnswer) return nullptr;
  ++fake.handedOut;
  // Value-initialised, so its counts are zero and its pointers null; it serves only as a handle to
  // pass on.
  return new XRRScreenResources();
}

void XRRFreeScreenResources(XRRScreenResources* resources) {
  --fake.handedOut;
  delete resources;
}

XRROutputInfo* XRRGetOutputInfo(Display*, XRRScreenResources* resources, RROutput output) {
  EXPECT_NE(resources, nullptr);
  EXPECT_EQ(output, fake.primaryOutput);
  if (!fake.outputAnswers) return nullptr;
  auto* info = new XRROutputInfo();
  info->crtc = fake.outputCrtc;
  ++fake.handedOut;
  return info;
}

void XRRFreeOutputInfo(XRROutputInfo* info) {
  --fake.handedOut;
  delete info;
}

XRRCrtcInfo* XRRGetCrtcInfo(Display*, XRRScreenResources* resources, RRCrtc crtc) {
  EXPECT_NE(resources, nullptr);
  // Compared with the constant, not with fake.outputCrtc, so looking up the CRTC of an output that
  // is off (None) fails here.
  EXPECT_EQ(crtc, kCrtc);
  if (!fake.crtcAnswers) return nullptr;
  auto* info = new XRRCrtcInfo();
  info->x = fake.crtcX;
  info->y = fake.crtcY;
  info->width = fake.crtcWidth;
  info->height = fake.crtcHeight;
  ++fake.handedOut;
  return info;
}

void XRRFreeCrtcInfo(XRRCrtcInfo* info) {
  --fake.handedOut;
  delete info;
}

}  // extern "C"

namespace {

// A display of one 640x480 screen, as far as Xlib's macros read it.
struct FakeDisplay {
  // Display is opaque, and Xlib's macros cast it to _XPrivDisplay. Removing the pointer from that
  // type gives a struct that can be held by value.
  std::remove_pointer_t<_XPrivDisplay> display{};
  Screen screen{};
  FakeDisplay() {
    screen.root = kRoot;
    screen.width = 640;
    screen.height = 480;
    // Points into this same object, so a copy would still refer to the original's screen.
    display.screens = &screen;
    display.nscreens = 1;
  }
  Display* get() { return reinterpret_cast<Display*>(&display); }
};

std::vector<int> AreaOf(FakeRandr randr) {
  // Replaces the whole state, which also sets both counters back to the case's zeros.
  fake = randr;
  FakeDisplay display;
  const vorlash::ScreenArea area = vorlash::PrimaryScreenArea(display.get(), 0);
  EXPECT_EQ(fake.handedOut, 0) << "every list RandR handed out is freed";
  return {area.x, area.y, area.width, area.height};
}

// The full size of FakeDisplay's screen, expected wherever no usable primary area is found; keep
// the two in step.
const std::vector<int> kWhole = {0, 0, 640, 480};

// RandR 1.3 and 1.4 name a primary output; the saver draws on its CRTC.
FakeRandr OlderServer(int minor, int x, int y, unsigned int width, unsigned int height) {
  FakeRandr randr;
  randr.minor = minor;
  // Monitors would say otherwise, but these servers have none.
  randr.monitors = {{true, true, 300, 200, 100, 100}};
  randr.crtcX = x;
  randr.crtcY = y;
  randr.crtcWidth = width;
  randr.crtcHeight = height;
  return randr;
}

// The area is clipped to the 640x480 screen: x 500 with width 320 would end at 820, so 140
// remains. At x 640 nothing remains, and the whole screen is used.
TEST(PrimaryOutputTest, OlderServersUseThePrimaryOutputsCrtc) {
  struct Case {
    const char* what;
    FakeRandr randr;
    std::vector<int> expected;
    int monitorsAsked;
  } cases[] = {
      {"RandR 1.4", OlderServer(4, 100, 50, 320, 240), {100, 50, 320, 240}, 0},
      {"RandR 1.3", OlderServer(3, 100, 50, 320, 240), {100, 50, 320, 240}, 0},
      {"RandR 1.2 has no primary output", OlderServer(2, 100, 50, 320, 240), kWhole, 0},
      {"one pixel", OlderServer(4, 639, 479, 1, 1), {639, 479, 1, 1}, 0},
      {"no width", OlderServer(4, 100, 50, 0, 240), kWhole, 0},
      {"no height", OlderServer(4, 100, 50, 320, 0), kWhole, 0},
      {"past the right edge", OlderServer(4, 500, 0, 320, 240), {500, 0, 140, 240}, 0},
      {"wholly off the screen", OlderServer(4, 640, 0, 320, 240), kWhole, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AreaOf(c.randr), c.expected) << c.what;
    EXPECT_EQ(fake.monitorsAsked, c.monitorsAsked) << c.what;
  }
}

TEST(PrimaryOutputTest, WhatRandrCannotAnswerLeavesTheWholeScreen) {
  // This server would give {100, 50, 320, 240}. Each case spoils one answer, so kWhole can only
  // come from that failure, and AreaOf checks that anything obtained before it was freed.
  FakeRandr older = OlderServer(4, 100, 50, 320, 240);
  struct Case {
    const char* what;
    FakeRandr randr;
  } cases[] = {
      {"no RandR", [&] { FakeRandr r = older; r.present = false; return r; }()},
      {"no version", [&] { FakeRandr r = older; r.versionAnswers = false; return r; }()},
      {"no primary output", [&] { FakeRandr r = older; r.primaryOutput = None; return r; }()},
      {"no resources", [&] { FakeRandr r = older; r.resourcesAnswer = false; return r; }()},
      {"no output info", [&] { FakeRandr r = older; r.outputAnswers = false; return r; }()},
      {"an output that is off", [&] { FakeRandr r = older; r.outputCrtc = None; return r; }()},
      {"no CRTC info", [&] { FakeRandr r = older; r.crtcAnswers = false; return r; }()},
  };
  for (const Case& c : cases) EXPECT_EQ(AreaOf(c.randr), kWhole) << c.what;
}

// From RandR 1.5 on the primary monitor decides, and the primary output
// only where the monitors give none.
TEST(PrimaryOutputTest, NewerServersUseThePrimaryMonitorFirst) {
  auto newer = [](int major, int minor, std::vector<Monitor> monitors) {
    // The CRTC's {10, 20, 30, 40} matches no monitor below, so it marks a fallback to the primary
    // output. The minor of 0 is overwritten next.
    FakeRandr randr = OlderServer(0, 10, 20, 30, 40);
    randr.major = major;
    randr.minor = minor;
    randr.monitors = std::move(monitors);
    return randr;
  };
  // The primary comes last, so taking the first monitor would fail. With version 2.0, comparing
  // the minor number alone would fail as well.
  const std::vector<Monitor> primaryThird = {
      {false, true, 0, 0, 320, 240}, {false, true, 320, 0, 320, 240}, {true, true, 100, 50, 200, 100}};
  struct Case {
    const char* what;
    FakeRandr randr;
    std::vector<int> expected;
  } cases[] = {
      {"RandR 1.5", newer(1, 5, primaryThird), {100, 50, 200, 100}},
      {"RandR 1.6", newer(1, 6, primaryThird), {100, 50, 200, 100}},
      {"RandR 2.0", newer(2, 0, primaryThird), {100, 50, 200, 100}},
      {"one column", newer(1, 6, {{true, true, 5, 0, 1, 480}}), {5, 0, 1, 480}},
      {"no primary monitor", newer(1, 6, {{false, true, 100, 50, 200, 100}}), {10, 20, 30, 40}},
      {"a primary that is not active", newer(1, 6, {{true, false, 100, 50, 200, 100}}),
       {10, 20, 30, 40}},
      {"a primary of no width", newer(1, 6, {{true, true, 100, 50, 0, 100}}), {10, 20, 30, 40}},
      {"a primary wholly off the screen", newer(1, 6, {{true, true, 700, 0, 200, 100}}),
       {10, 20, 30, 40}},
      {"the monitors not answered", [&] {
         FakeRandr r = newer(1, 6, primaryThird);
         r.monitorsAnswer = false;
         return r;
       }(), {10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AreaOf(c.randr), c.expected) << c.what;
    // Monitors are asked for exactly once, even where the primary output decides in the end.
    EXPECT_EQ(fake.monitorsAsked, 1) << c.what;
  }
}

}  // namespace
