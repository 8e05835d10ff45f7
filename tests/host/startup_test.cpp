#include <gtest/gtest.h>

#include "host/run_mode.h"
#include "host/saver_state.h"
#include "host/startup.h"
#include "tests/host/fake_platform.h"

namespace vorlash {
namespace {

FrameRenderer* NoRenderer(int32_t, int32_t) { return nullptr; }

TEST(Startup, EveryModeReadsSettingsAndAnswersZero) {
  struct Case {
    const char* commandLine;
    RunMode mode;
    const char* marker;  // a call that only this mode makes
  };
  const Case cases[] = {
      {"saver.scr /x", NoMode, nullptr},
      {"saver.scr /c:55", Configure, "RunConfigDialog owner=55"},
      {"saver.scr", Configure, "RunConfigDialog owner=0"},
      {"saver.scr /a:9", ChangePassword, "LoadSystemLibrary MPR.DLL"},
      {"saver.scr /s", FullScreen, "CreateSaverWindow popup"},
      {"saver.scr /p 3", Preview, "QueryWindowRect 3"},
  };
  for (const Case& c : cases) {
    testing::FakePlatform platform;
    platform.commandLine = c.commandLine;
    EXPECT_EQ(SaverMain(platform, 1, &NoRenderer), 0) << c.commandLine;
    EXPECT_EQ(g_runMode, c.mode) << c.commandLine;
    EXPECT_EQ(g_saverState, nullptr) << "deleted when the mode has run";
    const auto& opened = platform.settings.log;
    ASSERT_GE(opened.size(), 2u) << c.commandLine;
    EXPECT_EQ(opened[0], "OpenKey Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers");
    EXPECT_EQ(opened[1], "OpenKey Software\\Kelm\\Vorlash Saver");
    if (c.marker) {
      EXPECT_EQ(platform.Count(c.marker), 1) << c.commandLine;
    }
  }
}

TEST(Startup, DialogOkWithoutTouchingTheBox) {
  testing::FakePlatform platform;
  platform.commandLine = "saver.scr /c";
  platform.dialogScript = [](DialogHandle dialog, DialogProcedure procedure) {
    procedure(dialog, DialogMessageKind::Command, 1, 0);
  };
  SaverMain(platform, 1, &NoRenderer);
  EXPECT_EQ(platform.Calls("RunConfigDialog"),
            (std::vector<std::string>{"RunConfigDialog owner=16962"}));  // 0x4242
  EXPECT_EQ(platform.Calls("CheckDialogButton"),
            (std::vector<std::string>{"CheckDialogButton 1001 1"}));
  EXPECT_EQ(platform.settings.keys["software\\kelm\\vorlash saver"].values["usemirrors"].data,
            (std::vector<unsigned char>{1, 0, 0, 0}))
      << "OK without touching the box writes what it shows";
}

}  // namespace
}  // namespace vorlash
