/*
 * Runs SaverMain against a FakePlatform whose recorded calls and settings are then checked. The
 * command line picks the mode, and a factory function passed in supplies the renderer, so each
 * test controls both what is asked for and what draws. The mirrors test also passes state through
 * two globals, which have to be set up before each SaverMain call.
 */
#include <gtest/gtest.h>

#include "host/startup.h"
#include "tests/host/fake_platform.h"

namespace vorlash {
namespace {

// Gives no renderer at all; the /s and /p cases still expect a surface to be created and SaverMain
// to answer 0.
FrameRenderer* NoRenderer(int32_t, int32_t, GlFunctionLookup) { return nullptr; }

// The calls that only one mode makes.
const char* const kModeCalls[] = {"RunConfigDialog", "ChangePassword", "CreateSurface"};

TEST(Startup, EveryModeReadsSettingsRunsItsOwnCallsAndAnswersZero) {
  struct Case {
    const char* commandLine;
    const char* marker;  // the mode's call, whole; null: no mode runs
  };
  const Case cases[] = {
      {"saver.scr /x", nullptr},
      {"saver.scr /c:55", "RunConfigDialog owner=55 shows=1"},
      {"saver.scr", "RunConfigDialog owner=0 shows=1"},
      {"saver.scr /a:9", "ChangePassword 9"},
      {"saver.scr /a 4096", "ChangePassword 4096"},
      {"saver.scr /s", "CreateSurface fullscreen parent=0"},
      {"saver.scr /p 3", "CreateSurface preview parent=3"},
  };
  for (const Case& c : cases) {
    testing::FakePlatform platform;
    platform.commandLine = c.commandLine;
    EXPECT_EQ(SaverMain(platform, &NoRenderer), 0) << c.commandLine;
    const auto& opened = platform.settings.log;
    // Fatal, because the next lines index the first two entries; a failure here also ends the
    // remaining cases.
    ASSERT_GE(opened.size(), 2u) << c.commandLine;
    EXPECT_EQ(opened[0], "OpenKey Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers");
    EXPECT_EQ(opened[1], "OpenKey Software\\Kelm\\Vorlash Saver");
    int modeCalls = 0;
    // Summing over all three calls also catches a second mode running: "/a:9" must total 1, so one
    // ChangePassword and neither a dialog nor a surface.
    for (const char* call : kModeCalls) modeCalls += platform.Count(call);
    EXPECT_EQ(modeCalls, c.marker ? 1 : 0) << c.commandLine;
    if (c.marker) {
      EXPECT_EQ(platform.Count(c.marker), 1) << c.commandLine;
    }
  }
}

// A platform's own option for one run: the frames follow it, the dialog
// and the store never see it.
std::vector<uint32_t> g_frameFlags;
// The factory's parameters carry no platform, so the renderer reaches the current case's one
// through this pointer.
testing::FakePlatform* g_drawingPlatform = nullptr;
class OneFrameRenderer : public FrameRenderer {
 public:
  bool RenderFrame(uint32_t frameFlags) override {
    g_frameFlags.push_back(frameFlags);
    // Quitting from inside the first frame ends the run, which is why the expected lists hold at
    // most one entry.
    g_drawingPlatform->Queue(EventKind::Quit);
    return true;
  }
  int32_t PauseMs() const override { return 0; }
};
FrameRenderer* OneFrame(int32_t, int32_t, GlFunctionLookup) { return new OneFrameRenderer(); }

TEST(Startup, MirrorsOverriddenForDrawingOnly) {
  constexpr int kNoOverride = 99;  // SaverMain called without overrides
  struct Case {
    const char* line;
    uint32_t stored;
    int override;
    // One entry per drawn frame, so an empty list means nothing was drawn. Stored 1 with override
    // 0 expects 0; stored 0 with override 1 expects 0x10000.
    std::vector<uint32_t> flags;
  };
  const Case cases[] = {
      {"saver.scr /s", 1, 0, {0u}},
      {"saver.scr /p 3", 0, 1, {0x10000u}},
      {"saver.scr /p 3", 0, -1, {0u}},
      {"saver.scr /c", 0, 1, {}},
      // Without an override, as stored.
      {"saver.scr /s", 1, kNoOverride, {0x10000u}},
      {"saver.scr /s", 0, kNoOverride, {0u}},
  };
  for (const Case& c : cases) {
    testing::FakePlatform platform;
    g_drawingPlatform = &platform;
    // The list is global and would otherwise still hold the previous case's frame.
    g_frameFlags.clear();
    platform.commandLine = c.line;
    platform.settings.SetDword("Software\\Kelm\\Vorlash Saver", "UseMirrors", c.stored);
    if (c.override == kNoOverride) {
      SaverMain(platform, &OneFrame);
    } else {
      RunOverrides overrides;
      overrides.mirrors = c.override;
      SaverMain(platform, &OneFrame, overrides);
    }
    EXPECT_EQ(g_frameFlags, c.flags) << c.line;
    // Only the /c case gets here: its override is 1, yet the dialog must show the stored 0.
    if (platform.Count("RunConfigDialog") != 0) {
      EXPECT_EQ(platform.Count("RunConfigDialog owner=16962 shows=0"), 1) << "the stored value";
    }
    const auto& data = platform.settings.keys["software\\kelm\\vorlash saver"].values["usemirrors"].data;
    // The DWORD is kept as four bytes, lowest first, so a stored 1 reads 1, 0, 0, 0.
    EXPECT_EQ(data, (std::vector<unsigned char>{static_cast<unsigned char>(c.stored), 0, 0, 0}))
        << c.line << ": never stored";
  }
}

TEST(Startup, ChangeWithoutTheSystemsDialogDoesNothing) {
  testing::FakePlatform platform;
  platform.commandLine = "saver.scr /a 5";
  platform.hasPasswordChange = false;
  SaverMain(platform, &NoRenderer);
  EXPECT_EQ(platform.Count("ChangePassword"), 0);
  EXPECT_EQ(platform.Count("CreateSurface"), 0);
}

TEST(Startup, DialogOkWithoutTouchingTheBox) {
  testing::FakePlatform platform;
  platform.commandLine = "saver.scr /c";
  // No UseMirrors value is set beforehand, so the bytes checked below come from accepting the
  // dialog.
  platform.dialogAnswer = true;
  SaverMain(platform, &NoRenderer);
  EXPECT_EQ(platform.Calls("RunConfigDialog"),
            (std::vector<std::string>{"RunConfigDialog owner=16962 shows=1"}));  // 0x4242
  EXPECT_EQ(platform.settings.keys["software\\kelm\\vorlash saver"].values["usemirrors"].data,
            (std::vector<unsigned char>{1, 0, 0, 0}))
      << "OK without touching the box writes what it shows";
}

}  // namespace
}  // namespace vorlash
