#include <gtest/gtest.h>

#include "host/startup.h"
#include "tests/host/fake_platform.h"

namespace vorlash {
namespace {

FrameRenderer* NoRenderer(int32_t, int32_t) { return nullptr; }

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
    ASSERT_GE(opened.size(), 2u) << c.commandLine;
    EXPECT_EQ(opened[0], "OpenKey Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers");
    EXPECT_EQ(opened[1], "OpenKey Software\\Kelm\\Vorlash Saver");
    int modeCalls = 0;
    for (const char* call : kModeCalls) modeCalls += platform.Count(call);
    EXPECT_EQ(modeCalls, c.marker ? 1 : 0) << c.commandLine;
    if (c.marker) EXPECT_EQ(platform.Count(c.marker), 1) << c.commandLine;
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
