// The settings file under faults: many processes writing "UseMirrors" at
// once, and writers killed at random moments. Neither may ever leave a file
// that does not parse or that lost any other key's values, and what killed
// writers leave behind goes with the next save.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/saver_state.h"
#include "host/settings.h"
#include "platform/linux/settings/reg_file_format.h"
#include "platform/linux/settings/reg_file_settings_store.h"

namespace vorlash {
namespace {

// Other keys and values, in every form the file knows, that must survive.
const char kFixture[] =
    "REGEDIT4\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers]\n"
    "\"Password Delay\"=dword:0000003c\n"
    "\"Mouse Threshold\"=hex:07,00,00,00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n"
    "\"UseMirrors\"=dword:00000001\n"
    "\"Comment\"=\"kept \\\"as it is\\\"\"\n"
    "\"Blob\"=hex(3):01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
    "  16,17,18,19,1a,1b,1c,1d,1e,1f,20\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Someone Else]\n"
    "@=\"default value\"\n"
    "\"Count\"=dword:ffffffff\n";

struct Expected {
  const char* section;
  const char* name;
};
const Expected kKept[] = {
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers",
     "Password Delay"},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers",
     "Mouse Threshold"},
    {"HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver", "Comment"},
    {"HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver", "Blob"},
    {"HKEY_CURRENT_USER\\Software\\Someone Else", ""},
    {"HKEY_CURRENT_USER\\Software\\Someone Else", "Count"},
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Empty when the text parses, keeps every other value as the fixture has it
// and holds "UseMirrors" as 0 or 1; otherwise what is wrong.
std::string Damage(const std::string& text, const std::vector<std::string>& keptData) {
  regfile::Document document(text);
  if (!document.HasHeader()) return "no REGEDIT4 header";
  for (size_t i = 0; i < sizeof kKept / sizeof kKept[0]; ++i) {
    std::string data;
    if (!document.FindValue(kKept[i].section, kKept[i].name, &data)) {
      return std::string("lost ") + kKept[i].name;
    }
    if (data != keptData[i]) return std::string("changed ") + kKept[i].name;
  }
  std::string mirrors;
  if (!document.FindValue("HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver", "UseMirrors",
                          &mirrors)) {
    return "lost UseMirrors";
  }
  if (mirrors != std::string("\x00\x00\x00\x00", 4) &&
      mirrors != std::string("\x01\x00\x00\x00", 4)) {
    return "UseMirrors holds neither 0 nor 1";
  }
  return std::string();
}

// Forever, or the given number of times: write the setting, 0 and 1 in turn.
[[noreturn]] void WriterProcess(const std::string& path, int writes, int first) {
  RegFileSettingsStore store(path);
  SaverState state;
  for (int i = 0; writes < 0 || i < writes; ++i) {
    state.useMirrors = (first + i) % 2;
    WriteSaverSettings(&state, store);
  }
  _exit(0);
}

class SettingsFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // In $TMPDIR, where a run killed at its timeout leaves the folder.
    std::string pattern = ::testing::TempDir() + "vorlash-faults-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/settings.reg";
    std::ofstream(path_, std::ios::binary) << kFixture;
    regfile::Document fixture(kFixture);
    for (const Expected& kept : kKept) {
      std::string data;
      ASSERT_TRUE(fixture.FindValue(kept.section, kept.name, &data)) << kept.name;
      keptData_.push_back(data);
    }
  }
  void TearDown() override {
    for (const std::string& name : FolderEntries()) unlink((folder_ + "/" + name).c_str());
    rmdir(folder_.c_str());
  }

  std::set<std::string> EntrySet() const {
    const std::vector<std::string> names = FolderEntries();
    return std::set<std::string>(names.begin(), names.end());
  }

  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder_.c_str())) {
      while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(dir);
    }
    return names;
  }

  std::string folder_;
  std::string path_;
  std::vector<std::string> keptData_;
};

TEST_F(SettingsFaultsTest, ManyWritersAtOnceWhileReadersWatch) {
  constexpr int kWriters = 12;
  constexpr int kWrites = 40;
  constexpr int kReaders = 3;

  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) WriterProcess(path_, kWrites, w);
    writers.push_back(pid);
  }
  // Readers check every version of the file they see while the writers run;
  // each reports the first damage it saw through its exit code.
  std::vector<pid_t> readers;
  for (int r = 0; r < kReaders; ++r) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int i = 0; i < 400; ++i) {
        const std::string damage = Damage(ReadAll(path_), keptData_);
        if (!damage.empty()) {
          std::fprintf(stderr, "reader saw: %s\n", damage.c_str());
          _exit(1);
        }
      }
      _exit(0);
    }
    readers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (pid_t pid : readers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a reader saw a damaged file";
  }

  EXPECT_EQ(Damage(ReadAll(path_), keptData_), "");
  // Writers that finished leave nothing behind but the file.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"settings.reg"});
  // And the host reads what the file holds.
  RegFileSettingsStore store(path_);
  SaverState state;
  state.useMirrors = 7;
  ReadSaverSettings(&state, store);
  EXPECT_TRUE(state.useMirrors == 0 || state.useMirrors == 1);
  ReadSystemSettings(&state, store);
  EXPECT_EQ(state.passwordDelay, 60u);
  EXPECT_EQ(state.mouseThreshold, 7);
}

TEST_F(SettingsFaultsTest, WritersKilledAtRandomMoments) {
  uint32_t random = 2463534242u;  // the test's own generator
  auto next = [&random] {
    random ^= random << 13;
    random ^= random >> 17;
    random ^= random << 5;
    return random;
  };
  constexpr int kKills = 150;
  for (int k = 0; k < kKills; ++k) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) WriterProcess(path_, -1, k);
    usleep(200 + next() % 4000);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string damage = Damage(ReadAll(path_), keptData_);
    ASSERT_EQ(damage, "") << "after kill " << k;
  }
  // And one writer that certainly dies inside its write: the file size
  // limit kills it there. It writes 0 and then 1, so one of the two changes
  // the file.
  pid_t limited = fork();
  ASSERT_GE(limited, 0);
  if (limited == 0) {
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    struct rlimit size = {64, 64};
    setrlimit(RLIMIT_FSIZE, &size);
    WriterProcess(path_, 2, 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(limited, &status, 0), limited);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
  ASSERT_EQ(Damage(ReadAll(path_), keptData_), "");

  // Each temporary file left is a kill that landed inside a write.
  std::vector<std::string> leftovers;
  for (const std::string& name : FolderEntries()) {
    if (name != "settings.reg") leftovers.push_back(name);
  }
  const int killedMidWrite = static_cast<int>(leftovers.size());
  ASSERT_GE(killedMidWrite, 1);
  // A file of the user's whose name is close to them is not the saver's; one
  // that a live writer holds (here the test holds it as a writer would) is
  // not a leftover yet.
  std::ofstream(folder_ + "/.settings.reg.backup") << "REGEDIT4\n";
  const std::string held = leftovers.front();
  const int heldFd = open((folder_ + "/" + held).c_str(), O_RDONLY);
  ASSERT_GE(heldFd, 0);
  ASSERT_EQ(flock(heldFd, LOCK_EX), 0);

  // A temporary file that a killed writer left behind hinders no one: the
  // next writer still gets the lock, replaces the file and removes it.
  RegFileSettingsStore store(path_);
  SaverState state;
  for (int value : {0, 1}) {
    state.useMirrors = value;
    EXPECT_TRUE(WriteSaverSettings(&state, store)) << store.LastFailure();
    SaverState check;
    ReadSaverSettings(&check, store);
    EXPECT_EQ(check.useMirrors, value);
    EXPECT_EQ(Damage(ReadAll(path_), keptData_), "");
  }
  EXPECT_EQ(EntrySet(), (std::set<std::string>{"settings.reg", ".settings.reg.backup", held}));
  close(heldFd);
  EXPECT_TRUE(WriteSaverSettings(&state, store)) << "a save that changes nothing";
  EXPECT_EQ(EntrySet(), (std::set<std::string>{"settings.reg", ".settings.reg.backup"}));
  RecordProperty("leftTemporaryFiles", killedMidWrite);
}

}  // namespace
}  // namespace vorlash
