/*
 * Runs the configuration dialog and the password change against the fake platform and looks at
 * what reaches the log and the settings store. RunConfiguration shows the current setting, and the
 * dialog's answer comes back through a store callback that writes the registry value and updates
 * SaverState. An empty dialogAnswer stands for Cancel, which is the fake's default.
 */
#include <gtest/gtest.h>

#include "host/config_dialog.h"
#include "tests/host/fake_platform.h"

namespace vorlash {
namespace {

class ConfigDialogTest : public ::testing::Test {
 protected:
  // Gives the raw bytes of the stored setting, or null if the key or the value is absent. The
  // names are in lower case because the fake files them that way. The pointer leads into the
  // settings map, so clearing the keys invalidates it.
  const std::vector<unsigned char>* Stored() {
    auto key = platform.settings.keys.find("software\\kelm\\vorlash saver");
    if (key == platform.settings.keys.end()) return nullptr;
    auto value = key->second.values.find("usemirrors");
    return value == key->second.values.end() ? nullptr : &value->second.data;
  }
  testing::FakePlatform platform;
  SaverState state;
};

TEST_F(ConfigDialogTest, ShowsTheSettingAsABox) {
  // The box has two states, so any nonzero setting must show as checked: 5 is logged as shows=1,
  // just like 1.
  for (int32_t value : {1, 0, 5}) {
    state.useMirrors = value;
    platform.log.clear();
    RunConfiguration(platform, state, 12);
    EXPECT_EQ(platform.log, (std::vector<std::string>{
                                "RunConfigDialog owner=12 shows=" + std::to_string(value != 0)}));
  }
}

TEST_F(ConfigDialogTest, OkWritesTheChoice) {
  for (bool checked : {true, false}) {
    // Without this the second pass would find the key left by the first and would not prove that a
    // missing key is created.
    platform.settings.keys.clear();
    platform.dialogAnswer = checked;
    RunConfiguration(platform, state, kNoWindow);
    EXPECT_EQ(state.useMirrors, checked ? 1 : 0);
    ASSERT_NE(Stored(), nullptr) << "the key is created if missing";
    // The value is a 32-bit number stored low byte first, so a checked box is 1, 0, 0, 0.
    EXPECT_EQ(*Stored(), (std::vector<unsigned char>{static_cast<unsigned char>(checked), 0, 0, 0}));
  }
}

// OK hands the choice to the store while the dialog is open, and the
// dialog learns whether it was kept.
TEST_F(ConfigDialogTest, OkTellsTheDialogWhetherTheStoreKeptIt) {
  platform.dialogAnswer = false;
  RunConfiguration(platform, state, kNoWindow);
  EXPECT_EQ(platform.storeKept, std::optional<bool>(true));
  // The key from the first run is still in the map, but a refused CreateKey must be reported as
  // not kept all the same.
  platform.settings.createFails = true;
  RunConfiguration(platform, state, kNoWindow);
  EXPECT_EQ(platform.storeKept, std::optional<bool>(false));
}

TEST_F(ConfigDialogTest, CancelStoresNothing) {
  state.useMirrors = 0;
  RunConfiguration(platform, state, kNoWindow);
  EXPECT_EQ(state.useMirrors, 0);
  EXPECT_TRUE(platform.settings.keys.empty());
  // An empty store log is stronger than empty keys: on Cancel the store is not even opened.
  EXPECT_TRUE(platform.settings.log.empty());
}

TEST_F(ConfigDialogTest, ChangePasswordPassesTheOwner) {
  // Owner 0 has to be passed on like a real window, not treated as a reason to skip the change.
  for (NativeWindow w : {NativeWindow{0}, NativeWindow{5678}}) {
    platform.log.clear();
    ChangeSaverPassword(platform, w);
    EXPECT_EQ(platform.log, (std::vector<std::string>{"ChangePassword " + std::to_string(w)}));
  }
}

}  // namespace
}  // namespace vorlash
