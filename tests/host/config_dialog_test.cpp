#include <gtest/gtest.h>

#include "host/config_dialog.h"
#include "host/settings.h"
#include "tests/host/host_fixture.h"

namespace vorlash {
namespace {

using testing::HostTest;

class ConfigDialogTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    g_runMode = Configure;
  }
  const std::vector<unsigned char>* Stored() {
    auto key = platform.settings.keys.find("software\\kelm\\vorlash saver");
    if (key == platform.settings.keys.end()) return nullptr;
    auto value = key->second.values.find("usemirrors");
    return value == key->second.values.end() ? nullptr : &value->second.data;
  }
};

TEST_F(ConfigDialogTest, InitialisationChecksTheBoxFromTheSetting) {
  for (int32_t value : {1, 0, 5}) {
    state.useMirrors = value;
    platform.log.clear();
    const intptr_t answer =
        ConfigDialogProc(reinterpret_cast<DialogHandle>(1), DialogMessageKind::InitDialog, 0, 0);
    EXPECT_EQ(answer, 1) << "the platform focuses OK";
    EXPECT_EQ(platform.dialogChecks[kCheckUseMirrors], value != 0);
  }
}

TEST_F(ConfigDialogTest, OkWritesWhatTheBoxShows) {
  for (bool checked : {true, false}) {
    platform.settings.keys.clear();
    platform.dialogChecks[kCheckUseMirrors] = checked;
    const intptr_t answer = ConfigDialogProc(nullptr, DialogMessageKind::Command, kIdOk, 0);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(state.useMirrors, checked ? 1 : 0);
    ASSERT_NE(Stored(), nullptr) << "the key is created if missing";
    EXPECT_EQ(*Stored(), (std::vector<unsigned char>{static_cast<unsigned char>(checked), 0, 0, 0}));
    EXPECT_EQ(platform.dialogResult, 1);
  }
}

TEST_F(ConfigDialogTest, CancelStoresNothing) {
  // The high word of the command (a notification code) does not matter.
  const intptr_t answer =
      ConfigDialogProc(nullptr, DialogMessageKind::Command, (1u << 16) | kIdCancel, 0);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(platform.dialogResult, 2);
  EXPECT_TRUE(platform.settings.keys.empty());
  EXPECT_TRUE(platform.settings.log.empty());
}

TEST_F(ConfigDialogTest, OtherMessagesAndCommandsAreLeftToThePlatform) {
  EXPECT_EQ(ConfigDialogProc(nullptr, DialogMessageKind::Other, 0, 0), 0);
  EXPECT_EQ(ConfigDialogProc(nullptr, DialogMessageKind::Command, kCheckUseMirrors, 0), 0);
  EXPECT_EQ(platform.dialogResult, -1);
  EXPECT_TRUE(platform.settings.log.empty());
}

TEST_F(ConfigDialogTest, ChangePasswordArguments) {
  platform.libraries["MPR.DLL"]["PwdChangePasswordA"] = 1;
  for (WindowHandle w : {WindowHandle{0}, WindowHandle{5678}}) {
    platform.log.clear();
    ChangeSaverPassword(w);
    EXPECT_EQ(platform.Calls("PwdChangePasswordA"),
              (std::vector<std::string>{"PwdChangePasswordA SCRSAVE " + std::to_string(w) + " 0 0"}));
    EXPECT_EQ(platform.loadedLibraries, 0);
  }
  EXPECT_EQ(platform.Count("IsNtFamily"), 0) << "the version is not looked at";
}

TEST_F(ConfigDialogTest, ChangePasswordWithoutLibraryOrFunction) {
  ChangeSaverPassword(1);
  platform.libraries["MPR.DLL"];
  ChangeSaverPassword(1);
  EXPECT_EQ(platform.Count("PwdChangePasswordA"), 0);
  EXPECT_EQ(platform.Count("LoadSystemLibrary MPR.DLL"), 2);
  EXPECT_EQ(platform.Count("FreeSystemLibrary"), 1);
}

}  // namespace
}  // namespace vorlash
