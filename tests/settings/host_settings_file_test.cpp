// The host's settings rules through the real Linux file store.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/settings.h"
#include "platform/linux/settings/reg_file_settings_store.h"
#include "tests/settings/settings_folder.h"

namespace vorlash {
namespace {

// Runs ReadSystemSettings, ReadSaverSettings and WriteSaverSettings against a RegFileSettingsStore
// on a temporary file, checking both the resulting SaverState and the file's bytes. A test puts
// text in place with Write, or leaves the folder absent, then passes state and store through the
// settings functions. Read returns the raw file, so a rewrite can be compared without going
// through the store's own parser.
class HostSettingsFileTest : public SettingsFolderTest {
 protected:
  HostSettingsFileTest() : SettingsFolderTest("vorlash-host-settings") {}

  void Write(const std::string& text) {
    // An output stream creates no folders, so this must come first; the result is ignored, so an
    // existing folder does no harm.
    mkdir(folder_.c_str(), 0700);
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a store opens it.
    std::ofstream(file_, std::ios::binary) << text;
  }
  std::string Read() {
    std::ifstream in(file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

const char kSystemSection[] =
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers]\n";
const char kSaverSection[] = "[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n";

TEST_F(HostSettingsFileTest, NoFileGivesDefaultsAndCreatesNothing) {
  RegFileSettingsStore store(file_);
  SaverState state;
  // Starts at the opposite of the expected 1, so the check below proves that the read itself sets
  // the default.
  state.useMirrors = 0;
  ReadSystemSettings(&state, store);
  ReadSaverSettings(&state, store);
  EXPECT_EQ(state.passwordDelay, 15u);
  EXPECT_EQ(state.mouseThreshold, 50);
  EXPECT_EQ(state.useMirrors, 1);
  struct stat st;
  EXPECT_NE(stat(folder_.c_str(), &st), 0) << "reading never creates the folder";
}

TEST_F(HostSettingsFileTest, ValueFormsAsTheRegistryReadsThem) {
  Write(std::string("REGEDIT4\n\n") + kSystemSection +
        "\"Password Delay\"=hex:2c,01,00,00\n"        // four raw bytes: 300
        "\"Mouse Threshold\"=\"abcd\"\n"              // five bytes with the zero: missing
        "\n" + kSaverSection + "\"UseMirrors\"=dword:00000000\n");
  RegFileSettingsStore store(file_);
  SaverState state;
  ReadSystemSettings(&state, store);
  ReadSaverSettings(&state, store);
  // The bytes are low first: 0x2c + 0x01 * 256 = 44 + 256 = 300.
  EXPECT_EQ(state.passwordDelay, 300u);
  EXPECT_EQ(state.mouseThreshold, 50);
  EXPECT_EQ(state.useMirrors, 0);
}

TEST_F(HostSettingsFileTest, WriteKeepsEverythingElse) {
  const std::string before = std::string("REGEDIT4\n\n; kept comment\n") + kSystemSection +
                             "\"Mouse Threshold\"=dword:00000000\n\n" + kSaverSection +
                             "\"UseMirrors\"=\"a string before\"\n\"Other\"=hex:01\n";
  Write(before);
  RegFileSettingsStore store(file_);
  SaverState state;
  state.useMirrors = 0;
  WriteSaverSettings(&state, store);
  std::string expected = before;
  expected.replace(expected.find("\"a string before\""), std::string("\"a string before\"").size(),
                   "dword:00000000");
  EXPECT_EQ(Read(), expected);

  SaverState again;
  ReadSystemSettings(&again, store);
  ReadSaverSettings(&again, store);
  // The stored 0 differs from the default 50, so a zero mistaken for a missing value would show
  // here.
  EXPECT_EQ(again.mouseThreshold, 0);
  EXPECT_EQ(again.useMirrors, 0);
}

TEST_F(HostSettingsFileTest, WriteCreatesTheFileWhenMissing) {
  RegFileSettingsStore store(file_);
  SaverState state;
  state.useMirrors = 1;
  WriteSaverSettings(&state, store);
  const std::string text = Read();
  // Searching backwards from position 0 can match only at the very start, so the header must come
  // first.
  EXPECT_EQ(text.rfind("REGEDIT4", 0), 0u);
  EXPECT_NE(text.find(kSaverSection), std::string::npos);
  EXPECT_NE(text.find("\"UseMirrors\"=dword:00000001"), std::string::npos);
}

}  // namespace
}  // namespace vorlash
