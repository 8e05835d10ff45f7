/*
 * Checks how saver settings are read from and written to a settings store, using an in-memory one.
 * Reading starts from defaults and replaces each with a stored value when the key opens and the
 * value fits; writing creates the key, stores one number and closes the key. The tests look at the
 * resulting state, the store's contents and its log, and the count of open handles, which must
 * return to zero.
 */
#include <gtest/gtest.h>

#include "host/settings.h"
#include "tests/host/fake_platform.h"

namespace vorlash {
namespace {

using testing::FakeSettingsStore;

TEST(Settings, DefaultsWithoutKeys) {
  FakeSettingsStore store;
  SaverState state;
  // Filled with values other than the defaults, so the checks below prove that reading resets each
  // field even when the store is empty.
  state.passwordDelay = 99;
  state.mouseThreshold = 99;
  state.checkingPassword = 1;
  state.useMirrors = 0;
  ReadSystemSettings(&state, store);
  ReadSaverSettings(&state, store);
  EXPECT_EQ(state.passwordDelay, 15u);
  EXPECT_EQ(state.mouseThreshold, 50);
  EXPECT_EQ(state.checkingPassword, 0);
  EXPECT_EQ(state.useMirrors, 1);
  EXPECT_TRUE(store.keys.empty()) << "reading never creates a key";
  EXPECT_EQ(store.openHandles, 0);
}

TEST(Settings, ValuesOverrideDefaults) {
  FakeSettingsStore store;
  store.SetDword(kSystemSaverKey, "Password Delay", 3);
  store.SetDword(kSystemSaverKey, "Mouse Threshold", 0);
  store.SetDword(kSaverKey, "UseMirrors", 0);
  SaverState state;
  ReadSystemSettings(&state, store);
  ReadSaverSettings(&state, store);
  EXPECT_EQ(state.passwordDelay, 3u);
  EXPECT_EQ(state.mouseThreshold, 0);
  EXPECT_EQ(state.useMirrors, 0);
  EXPECT_EQ(store.openHandles, 0);
}

TEST(Settings, KeyThatRefusesAllAccessKeepsDefaults) {
  FakeSettingsStore store;
  store.SetDword(kSystemSaverKey, "Password Delay", 3);
  store.SetDword(kSystemSaverKey, "Mouse Threshold", 7);
  // Both values went into the same key, so the map has one entry and begin() is the key being
  // read.
  store.keys.begin()->second.openable = false;
  SaverState state;
  ReadSystemSettings(&state, store);
  EXPECT_EQ(state.passwordDelay, 15u);
  EXPECT_EQ(state.mouseThreshold, 50);
}

struct ValueCase {
  std::vector<unsigned char> data;
  uint32_t expected;
};

TEST(Settings, ValueLengthsAndWidening) {
  // Bytes are little-endian: 0x2c + 0x01 * 256 = 44 + 256 = 300. A value longer than four bytes
  // counts as missing and gives the default 15, while an empty one is present and gives 0.
  const ValueCase cases[] = {
      {{0x2c, 0x01, 0x00, 0x00}, 300},      // four raw bytes read as a number
      {{'a', 'b', 'c', 'd', 0}, 15},        // five-byte string: missing
      {{0x05}, 5},                          // shorter data is widened with zeros
      {{0xff, 0xff}, 0xffff},
      {{}, 0},                              // empty value
  };
  for (bool junkAfter : {false, true}) {
    for (const ValueCase& c : cases) {
      FakeSettingsStore store;
      // With junk after the data, a one-byte 5 must still read as 5, so the bytes beyond the
      // reported size have to be cleared after the query, not just before it.
      store.scribblesPastData = junkAfter;
      store.SetBytes(kSystemSaverKey, "Password Delay", c.data);
      SaverState state;
      ReadSystemSettings(&state, store);
      EXPECT_EQ(state.passwordDelay, c.expected) << c.data.size() << " bytes, junk after " << junkAfter;
    }
  }
}

// A threshold below zero would close the saver with no movement at all; it
// counts as missing. Zero and the largest number stay as stored.
TEST(Settings, NegativeThresholdCountsAsMissing) {
  const struct {
    uint32_t stored;
    // Read as signed, 0xFFFFFFFF is -1 and 0x80000000 is the lowest number, so both fall back to
    // 50.
    int32_t expected;
  } cases[] = {{0xFFFFFFFFu, 50}, {0x80000000u, 50}, {0, 0}, {0x7FFFFFFFu, 0x7FFFFFFF}};
  for (const auto& c : cases) {
    FakeSettingsStore store;
    store.SetDword(kSystemSaverKey, "Mouse Threshold", c.stored);
    SaverState state;
    ReadSystemSettings(&state, store);
    EXPECT_EQ(state.mouseThreshold, c.expected) << std::hex << c.stored;
  }
}

TEST(Settings, WriteCreatesKeyAndStoresFourByteNumber) {
  FakeSettingsStore store;
  // An older value of another length, which the write must replace as a whole: four bytes remain,
  // not six.
  store.SetBytes(kSaverKey, "UseMirrors", {'y', 'e', 's', 0, 0, 0});
  SaverState state;
  state.useMirrors = 0;
  WriteSaverSettings(&state, store);
  // The fake files names in lower case, while its log keeps the spelling of the call. A wrong name
  // here would make an empty entry, and the comparison would fail.
  const auto& data = store.keys["software\\kelm\\vorlash saver"].values["usemirrors"].data;
  EXPECT_EQ(data, (std::vector<unsigned char>{0, 0, 0, 0}));
  EXPECT_EQ(store.openHandles, 0);
  EXPECT_EQ(store.log, (std::vector<std::string>{"CreateKey Software\\Kelm\\Vorlash Saver",
                                                 "SetDwordValue UseMirrors 0", "CloseKey"}));
}

TEST(Settings, WriteThatCannotCreateStoresNothing) {
  FakeSettingsStore store;
  store.createFails = true;
  SaverState state;
  WriteSaverSettings(&state, store);
  EXPECT_TRUE(store.keys.empty());
  // No handle was obtained, so neither a write nor a CloseKey may follow.
  EXPECT_EQ(store.log, (std::vector<std::string>{"CreateKey Software\\Kelm\\Vorlash Saver"}));
}

}  // namespace
}  // namespace vorlash
