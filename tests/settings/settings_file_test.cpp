// The REGEDIT4 settings file behind the Linux settings store, on temporary
// folders: Win32 registry semantics for reads, and rewrites that keep every
// line they do not change.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/x11/settings/reg_file_settings_store.h"

namespace vorlash {
namespace {

const char kSaverKey[] = "Software\\Kelm\\Vorlash Saver";
const char kSystemKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Replaces every "\n" by the given line break.
std::string WithBreaks(const std::string& text, const std::string& lineBreak) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += lineBreak;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "vorlash-settings-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    root_ = buffer.data();
    folder_ = root_ + "/vorlash-saver";
    file_ = folder_ + "/settings.reg";
  }

  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
  }

  void WriteSettings(const std::string& bytes) {
    mkdir(folder_.c_str(), 0700);
    WriteAll(file_, bytes);
  }

  // The value's bytes when it can be read into a buffer of `capacity`.
  std::optional<std::string> Query(const char* subKey, const char* name, uint32_t capacity = 4) {
    RegFileSettingsStore store(file_);
    SettingsKey key = nullptr;
    if (!store.OpenKey(subKey, &key)) return std::nullopt;
    std::vector<unsigned char> buffer(capacity + 1, 0xEE);
    uint32_t size = capacity;
    bool ok = store.QueryValue(key, name, buffer.data(), &size);
    store.CloseKey(key);
    EXPECT_EQ(buffer[capacity], 0xEE) << "wrote past the buffer";
    if (!ok) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(buffer.data()), size);
  }

  bool SetDword(const char* subKey, const char* name, uint32_t value) {
    RegFileSettingsStore store(file_);
    SettingsKey key = nullptr;
    if (!store.CreateKey(subKey, &key)) return false;
    bool ok = store.SetDwordValue(key, name, value);
    store.CloseKey(key);
    return ok;
  }

  std::string root_, folder_, file_;
};

std::string Dword(uint32_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                     static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

// --- where the file lives ---

TEST(DefaultSettingsPathTest, FollowsTheXdgRules) {
  struct Case {
    const char* xdg;   // null: unset
    const char* home;  // null: unset
    const char* expected;  // null: the password database's home + "/.config/..."
  };
  const Case cases[] = {
      {"/xdg/config", "/home/u", "/xdg/config/vorlash-saver/settings.reg"},
      {"/xdg/config/", "/home/u", "/xdg/config/vorlash-saver/settings.reg"},
      {"", "/home/u", "/home/u/.config/vorlash-saver/settings.reg"},
      {"relative/config", "/home/u", "/home/u/.config/vorlash-saver/settings.reg"},
      {nullptr, "/home/u/", "/home/u/.config/vorlash-saver/settings.reg"},
      {nullptr, nullptr, nullptr},
      {nullptr, "", nullptr},
  };
  const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string keepXdg = savedXdg ? savedXdg : "";
  const std::string keepHome = savedHome ? savedHome : "";
  struct passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  const std::string fromDatabase =
      std::string(entry->pw_dir) + (std::string(entry->pw_dir) == "/" ? "" : "/") +
      ".config/vorlash-saver/settings.reg";

  for (const Case& c : cases) {
    c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(DefaultSettingsPath(), c.expected ? c.expected : fromDatabase)
        << "XDG_CONFIG_HOME=" << (c.xdg ? c.xdg : "(unset)")
        << " HOME=" << (c.home ? c.home : "(unset)");
  }
  savedXdg ? setenv("XDG_CONFIG_HOME", keepXdg.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
  savedHome ? setenv("HOME", keepHome.c_str(), 1) : unsetenv("HOME");
}

// --- reading ---

TEST_F(SettingsFileTest, MissingFileOpensNothingAndReadingCreatesNothing) {
  RegFileSettingsStore store(file_);
  SettingsKey key = reinterpret_cast<SettingsKey>(1);
  EXPECT_FALSE(store.OpenKey(kSaverKey, &key));
  EXPECT_EQ(key, nullptr);
  EXPECT_FALSE(Exists(folder_));

  RegFileSettingsStore nowhere("");
  EXPECT_FALSE(nowhere.OpenKey(kSaverKey, &key));
  EXPECT_FALSE(nowhere.CreateKey(kSaverKey, &key));
}

TEST_F(SettingsFileTest, KeysOpenLikeRegistryKeys) {
  WriteSettings(
      "REGEDIT4\n\n"
      "[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n"
      "\"UseMirrors\"=dword:00000000\n\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Other]\n");
  const std::string before = ReadAll(file_);
  struct Case {
    const char* subKey;
    bool opens;
  };
  const Case cases[] = {
      {kSaverKey, true},
      {"software\\KELM\\vorlash saver", true},  // key names ignore case
      {"Software\\Kelm\\Vorlash Saver\\", true},
      {"Software\\Kelm", true},  // a parent exists with its child
      {"", true},
      {"Software\\Kelm\\Vorlash", false},  // a prefix of a name is not a parent
      {kSystemKey, false},
      {"Software\\Other", false},  // another hive
      {"\\Software\\Kelm", false},
      {"Software\\\\Kelm", false},
  };
  for (const Case& c : cases) {
    RegFileSettingsStore store(file_);
    SettingsKey key = nullptr;
    EXPECT_EQ(store.OpenKey(c.subKey, &key), c.opens) << c.subKey;
    EXPECT_EQ(key != nullptr, c.opens) << c.subKey;
    store.CloseKey(key);
  }
  EXPECT_EQ(ReadAll(file_), before);
  EXPECT_EQ(FolderEntries(folder_), std::set<std::string>{"settings.reg"});
}

TEST_F(SettingsFileTest, QueryValueFollowsTheRegistryRules) {
  WriteSettings(
      "REGEDIT4\n\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers]\n"
      "\"Password Delay\"=dword:0000001e\n"
      "\"Mouse Threshold\"=hex:0a,00,00,00\n"
      "\"Typed\"=hex(4):07,00,00,00\n"
      "\"Three\"=hex:01,02,03\n"
      "\"Empty\"=hex:\n"
      "\"Five\"=\"abcd\"\n"
      "\"Short\"=\"abc\"\n"
      "\"Quoted \\\"name\\\"\"=\"a\\\\\"\n"
      "\"Spread\"=hex:01,02,\\\n"
      "  03,04\n"
      "\"Long\"=hex:01,02,03,04,\\\n"
      "  05\n"
      "\"Damaged\"=dword:xyz\n"
      "\"ShortDword\"=dword:1\n"
      "\"Unterminated\"=\"abc\n"
      "\"Cut\"=hex:01,02,\\\n"
      "\"Later\"=dword:00000001\n"
      "\"later\"=dword:00000002\n"
      "\"Gone\"=dword:00000001\n"
      "\"Gone\"=-\n"
      "\"Kept\"=dword:00000005\n"
      "\"Kept\"=dword:bad\n"
      "@=dword:00000009\n\n"
      "[HKEY_CURRENT_USER\\Software\\Elsewhere]\n"
      "\"Foreign\"=dword:00000001\n");
  struct Case {
    const char* name;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"Password Delay", Dword(30)},
      {"mouse threshold", Dword(10)},  // value names ignore case; hex: read as a number
      {"Typed", Dword(7)},
      {"Three", std::string("\x01\x02\x03", 3)},  // fewer bytes: size out 3
      {"Empty", std::string()},
      {"Five", std::nullopt},  // "abcd" and its zero are five bytes
      {"Short", std::string("abc\0", 4)},
      {"Quoted \"name\"", std::string("a\\\0", 3)},
      {"Spread", std::string("\x01\x02\x03\x04", 4)},
      {"Long", std::nullopt},
      {"Damaged", std::nullopt},
      {"ShortDword", std::nullopt},  // a dword of fewer digits looks cut off
      {"Unterminated", std::nullopt},
      {"Cut", std::nullopt},
      {"Later", Dword(2)},  // the later line wins, as on import
      {"Gone", std::nullopt},
      {"Kept", Dword(5)},  // a damaged line does not hide a good one
      {"", Dword(9)},
      {nullptr, Dword(9)},
      {"Foreign", std::nullopt},
      {"Absent", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    std::optional<std::string> got = Query(kSystemKey, c.name);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.expected);
    }
  }
}

TEST_F(SettingsFileTest, QueryValueReportsTheSizeItNeeds) {
  WriteSettings("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n\"S\"=\"abcd\"\n");
  RegFileSettingsStore store(file_);
  SettingsKey key = nullptr;
  ASSERT_TRUE(store.OpenKey(kSaverKey, &key));
  unsigned char buffer[4] = {9, 9, 9, 9};
  uint32_t size = sizeof buffer;
  EXPECT_FALSE(store.QueryValue(key, "S", buffer, &size));
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(buffer[0], 9) << "a failed read leaves the buffer alone";
  size = 0;
  EXPECT_TRUE(store.QueryValue(key, "S", nullptr, &size));
  EXPECT_EQ(size, 5u);
  EXPECT_FALSE(store.QueryValue(nullptr, "S", buffer, &size));
  store.CloseKey(key);
}

// --- all access rights ---

// As root, access checks ignore the mode bits, so the user who may only read
// is a child process that drops to "nobody". The folder is open to everyone,
// so only the check on the file itself can keep that user from replacing it.
TEST_F(SettingsFileTest, FileTheUserMayOnlyReadGrantsNoAccess) {
  const std::string text =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n"
      "\"UseMirrors\"=dword:00000000\n";
  WriteSettings(text);

  if (geteuid() != 0) {
    ASSERT_EQ(chmod(file_.c_str(), 0444), 0);
    RegFileSettingsStore store(file_);
    SettingsKey key = nullptr;
    EXPECT_FALSE(store.OpenKey(kSaverKey, &key));
    EXPECT_FALSE(store.CreateKey(kSaverKey, &key));
    EXPECT_FALSE(store.CreateKey("Software\\New", &key));
    EXPECT_EQ(ReadAll(file_), text);
    ASSERT_EQ(chmod(file_.c_str(), 0644), 0);
    EXPECT_TRUE(store.OpenKey(kSaverKey, &key)) << "control: a writable file opens";
    store.CloseKey(key);
    return;
  }

  const uid_t nobody = 65534;
  const std::string ownFile = folder_ + "/own.reg";
  WriteAll(ownFile, text);
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);
  ASSERT_EQ(chmod(file_.c_str(), 0644), 0);
  ASSERT_EQ(chown(ownFile.c_str(), nobody, nobody), 0);

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(10);
    RegFileSettingsStore own(ownFile);
    SettingsKey key = nullptr;
    if (!own.OpenKey(kSaverKey, &key)) _exit(11);  // the set-up does not work here
    own.CloseKey(key);
    RegFileSettingsStore store(file_);
    if (store.OpenKey(kSaverKey, &key)) _exit(1);
    if (store.CreateKey(kSaverKey, &key)) _exit(2);
    if (store.CreateKey("Software\\New", &key)) _exit(3);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) >= 10) {
    GTEST_SKIP() << "cannot act as a user without write access here (code "
                 << WEXITSTATUS(status) << ")";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened, 2/3: created a key in a read-only file";
  EXPECT_EQ(ReadAll(file_), text);
}

// --- writing ---

TEST_F(SettingsFileTest, CreateKeyMakesFolderAndFileOnlyWhenNeeded) {
  RegFileSettingsStore store(file_);
  SettingsKey key = nullptr;
  ASSERT_TRUE(store.CreateKey(kSaverKey, &key));
  ASSERT_NE(key, nullptr);
  struct stat st;
  ASSERT_EQ(stat(folder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(ReadAll(file_), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n");
  ASSERT_TRUE(store.SetDwordValue(key, "UseMirrors", 1));
  store.CloseKey(key);
  EXPECT_EQ(ReadAll(file_),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n"
            "\"UseMirrors\"=dword:00000001\n");
  EXPECT_EQ(Query(kSaverKey, "UseMirrors"), Dword(1));

  // An existing key, in any case, is opened without touching the file.
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  const ino_t inode = st.st_ino;
  ASSERT_TRUE(store.CreateKey("SOFTWARE\\kelm\\VORLASH SAVER", &key));
  store.CloseKey(key);
  ASSERT_TRUE(store.CreateKey("Software\\Kelm", &key));  // a parent exists already
  store.CloseKey(key);
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_ino, inode);
}

// A file written by hand and by regedit: every line that is not the value
// being set comes out byte for byte, in either line-break style.
TEST_F(SettingsFileTest, RewritesKeepEveryOtherLine) {
  const std::string original =
      "REGEDIT4\n"
      "\n"
      "; written by hand\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers]\n"
      "\"Password Delay\"=dword:0000000f\n"
      "\"Mouse Threshold\"=hex:32,00,00,00\n"
      "\n"
      "[hkey_current_user\\software\\kelm\\vorlash saver]\n"
      "@=\"default\"\n"
      "\"usemirrors\" = dword:00000000\n"
      "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\n"
      "  15,16,17\n"
      "this line means nothing\n"
      "\"Odd\"=dword:zzzz\n"
      "; end of saver\n"
      "\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\n"
      "\"Name\"=\"with \\\"quotes\\\" and \\\\\"\n";
  const std::string expected =
      "REGEDIT4\n"
      "\n"
      "; written by hand\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers]\n"
      "\"Password Delay\"=dword:0000000f\n"
      "\"Mouse Threshold\"=hex:32,00,00,00\n"
      "\n"
      "[hkey_current_user\\software\\kelm\\vorlash saver]\n"
      "@=\"default\"\n"
      "\"usemirrors\" = dword:00000001\n"
      "\"Blob\"=dword:abcdef01\n"
      "this line means nothing\n"
      "\"Odd\"=dword:00000002\n"
      "; end of saver\n"
      "\"New \\\"one\\\"\"=dword:00000003\n"
      "\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\n"
      "\"Name\"=\"with \\\"quotes\\\" and \\\\\"\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Added]\n"
      "\"First\"=dword:00000004\n";
  for (const std::string lineBreak : {"\n", "\r\n"}) {
    SCOPED_TRACE(lineBreak == "\n" ? "LF" : "CRLF");
    WriteSettings(WithBreaks(original, lineBreak));
    EXPECT_TRUE(SetDword(kSaverKey, "UseMirrors", 1));
    EXPECT_TRUE(SetDword(kSaverKey, "Blob", 0xABCDEF01));  // a multi-line value, replaced whole
    EXPECT_TRUE(SetDword(kSaverKey, "Odd", 2));            // a damaged value is repaired
    EXPECT_TRUE(SetDword(kSaverKey, "New \"one\"", 3));
    EXPECT_TRUE(SetDword("Software\\Added", "First", 4));
    EXPECT_EQ(ReadAll(file_), WithBreaks(expected, lineBreak));
    EXPECT_EQ(Query(kSaverKey, "UseMirrors"), Dword(1));
    EXPECT_EQ(Query(kSystemKey, "Mouse Threshold"), Dword(50));
  }
}

TEST_F(SettingsFileTest, WriteKeepsModeAndLinkAndLeavesNoTemporaryFile) {
  const std::string realFile = root_ + "/real.reg";
  mkdir(folder_.c_str(), 0700);
  WriteAll(realFile, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n");
  ASSERT_EQ(chmod(realFile.c_str(), 0640), 0);
  ASSERT_EQ(symlink(realFile.c_str(), file_.c_str()), 0);
  struct stat before;
  ASSERT_EQ(stat(realFile.c_str(), &before), 0);
  // Held open so that the file system cannot hand its inode number to a
  // later replacement.
  const int original = open(realFile.c_str(), O_RDONLY);
  ASSERT_GE(original, 0);

  for (uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(SetDword(kSaverKey, "UseMirrors", i));

  struct stat after;
  ASSERT_EQ(lstat(file_.c_str(), &after), 0);
  EXPECT_TRUE(S_ISLNK(after.st_mode)) << "the link stays a link";
  ASSERT_EQ(stat(realFile.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename, not written in place";
  close(original);
  EXPECT_EQ(Query(kSaverKey, "UseMirrors"), Dword(2));
  EXPECT_EQ(FolderEntries(root_), (std::set<std::string>{"real.reg", "vorlash-saver"}));
  EXPECT_EQ(FolderEntries(folder_), std::set<std::string>{"settings.reg"});
}

// --- files that are not what they should be ---

TEST_F(SettingsFileTest, DamagedFilesNeverCrashAndLoseNothing) {
  const std::string saverSection = "[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n";
  std::string huge = "REGEDIT4\n\n" + saverSection + "\"UseMirrors\"=dword:00000000\n";
  huge += "; " + std::string(kSettingsFileMaxBytes, 'x') + "\n";
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("Windows Registry Editor Version 5.00\r\n")) {
    utf16.push_back(c);
    utf16.push_back('\0');
  }

  struct Case {
    const char* what;
    std::string bytes;
    bool writable;  // false: every write is refused and the file stays as it was
    std::optional<std::string> useMirrors;  // what reading finds before the write
  };
  const Case cases[] = {
      {"NUL bytes and invalid UTF-8",
       "REGEDIT4\n\n" + saverSection + std::string("\0\0\xFF\xFE garbage\n", 13) +
           "\"UseMirrors\"=dword:00000000\n\"\xC3\x28\"=\"\xE2\x82\"\n" + std::string("\0", 1),
       true, Dword(0)},
      {"truncated in a value", "REGEDIT4\n\n" + saverSection + "\"UseMirrors\"=dwo", true,
       std::nullopt},
      {"truncated in hex data", "REGEDIT4\n\n" + saverSection + "\"UseMirrors\"=hex:00,00,\\",
       true, std::nullopt},
      {"no line break at the end",
       "REGEDIT4\n\n" + saverSection + "\"UseMirrors\"=dword:00000000", true, Dword(0)},
      {"stray brackets and values before any section",
       "REGEDIT4\n\"UseMirrors\"=dword:00000007\n[\n[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash "
       "Saver\n]\n" + saverSection + "[\n\"UseMirrors\"=dword:00000000\n",
       true, Dword(0)},
      {"version 5 header in ASCII with a UTF-8 mark",
       "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
       "[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\r\n\"UseMirrors\"=dword:00000000\r\n",
       true, Dword(0)},
      {"empty", "", true, std::nullopt},
      {"truncated header", "REGE", false, std::nullopt},
      {"version 5 header in UTF-16", utf16, false, std::nullopt},
      {"not a registry file at all", "[Settings]\nUseMirrors=1\n" + saverSection, false,
       std::nullopt},
      {"larger than the cap", huge, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSettings(c.bytes);
    EXPECT_EQ(Query(kSaverKey, "UseMirrors"), c.useMirrors);
    Query(kSystemKey, "Password Delay");

    const bool wrote = SetDword(kSaverKey, "UseMirrors", 1) && SetDword(kSystemKey, "Added", 2);
    EXPECT_EQ(wrote, c.writable);
    const std::string after = ReadAll(file_);
    if (!c.writable) {
      EXPECT_TRUE(after == c.bytes) << "a file that cannot be parsed is left alone";
      continue;
    }
    EXPECT_EQ(Query(kSaverKey, "UseMirrors"), Dword(1));
    EXPECT_EQ(Query(kSystemKey, "Added"), Dword(2));
    // Every line of the original, but for the one set, is still there in order.
    std::istringstream originalLines(c.bytes);
    std::string line;
    size_t searchFrom = 0;
    while (std::getline(originalLines, line)) {
      if (line.find("\"UseMirrors\"=") != std::string::npos && line.find("=dword:00000007") ==
                                                                     std::string::npos) {
        continue;
      }
      size_t at = after.find(line, searchFrom);
      ASSERT_NE(at, std::string::npos) << "lost line: " << line;
      searchFrom = at + line.size();
    }
  }
}

// --- the size limit ---

// A save that would take the file over the limit would make the next read
// ignore everything in it and every later write fail: it is refused, and the
// file stays byte for byte. The dialog shows errno's reason.
TEST_F(SettingsFileTest, WritesNeverTakeTheFileOverTheLimit) {
  const std::string saverSection = "[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n";
  const std::string systemSection =
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers]\n";
  const std::string threshold = "\"Mouse Threshold\"=dword:00000005\n";
  const size_t newLine = std::string("\"UseMirrors\"=dword:00000000\n").size();
  struct Case {
    const char* what;
    bool saverSection;     // false: CreateKey has to add it
    long long spare;       // bytes left under the limit; negative: over it already
    bool stored;
  };
  const Case cases[] = {
      {"the new value line fits exactly", true, static_cast<long long>(newLine), true},
      {"one byte short for the new value line", true, static_cast<long long>(newLine) - 1, false},
      {"no room for the key's section", false, 10, false},
      {"over the limit already", true, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tail = "\n" + systemSection + threshold + "\n" +
                             (c.saverSection ? saverSection + threshold : std::string());
    const size_t size = static_cast<size_t>(static_cast<long long>(kSettingsFileMaxBytes) - c.spare);
    std::string text = "REGEDIT4\n\n; ";
    text += std::string(size - text.size() - 1 - tail.size(), 'x') + "\n" + tail;
    ASSERT_EQ(text.size(), size);
    WriteSettings(text);

    errno = 0;
    EXPECT_EQ(SetDword(kSaverKey, "UseMirrors", 0), c.stored);
    if (c.stored) {
      EXPECT_EQ(ReadAll(file_).size(), kSettingsFileMaxBytes);
      EXPECT_EQ(Query(kSaverKey, "UseMirrors"), Dword(0));
    } else {
      EXPECT_EQ(errno, EFBIG) << std::strerror(errno);
      EXPECT_TRUE(ReadAll(file_) == text) << "a refused write changed the file";
    }
    if (c.spare >= 0) {
      EXPECT_EQ(Query(kSystemKey, "Mouse Threshold"), Dword(5));
    }
  }
}

// Files within the limit made of the shortest lines there are, read and
// written in a process with little address space to spare: the parsed form
// costs next to nothing per line. AddressSanitizer reserves its shadow memory
// up front, so there the same reads and write run without the limit.
#if defined(__SANITIZE_ADDRESS__)
#define VORLASH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLASH_ASAN 1
#endif
#endif
TEST_F(SettingsFileTest, FilesOfShortLinesReadInLittleMemory) {
  const std::string head =
      "REGEDIT4\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers]\n"
      "\"Mouse Threshold\"=dword:00000005\n"
      "[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n"
      "\"UseMirrors\"=dword:00000000\n";
  const char* const fillers[] = {"\n", "\"\n", "[a]\n", "@=\n", "\"a\"=dword:0\n"};
  for (const char* filler : fillers) {
    SCOPED_TRACE(std::string("lines of ") + filler);
    // Every query walks past them; the value-like ones are in the saver's section.
    std::string text = head;
    text.reserve(kSettingsFileMaxBytes);
    while (text.size() + std::strlen(filler) <= kSettingsFileMaxBytes) text += filler;
    text.resize(kSettingsFileMaxBytes, '\n');
    WriteSettings(text);
    std::string expected = text;
    expected[expected.find("dword:00000000") + 13] = '1';

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
#ifndef VORLASH_ASAN
      // What the process holds now, and 32 MiB more.
      long pages = 0;
      std::ifstream statm("/proc/self/statm");
      if (!(statm >> pages)) _exit(10);
      const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (32u << 20);
      struct rlimit cap = {limit, limit};
      if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(11);
#endif
      // noexcept: running out of memory ends the child, rather than the test
      // framework catching it and carrying on in the child.
      auto readAndWrite = [&]() noexcept {
        for (int round = 0; round < 2; ++round) {  // as at start-up: both keys, three values
          if (Query(kSystemKey, "Mouse Threshold") != Dword(5)) return 1;
          if (Query(kSystemKey, "Password Delay")) return 1;
          if (Query(kSaverKey, "UseMirrors") != Dword(0)) return 2;
        }
        if (!SetDword(kSaverKey, "UseMirrors", 1)) return 3;
        if (ReadAll(file_) != expected) return 4;
        return 0;
      };
      _exit(readAndWrite());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_LT(WEXITSTATUS(status), 10) << "cannot limit the address space here";
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1, 2: a value read wrong; 3: the write failed; 4: the rewrite changed another line";
  }
}

TEST_F(SettingsFileTest, ThingsThatAreNotFilesAreNeitherReadNorReplaced) {
  mkdir(folder_.c_str(), 0700);
  RegFileSettingsStore store(file_);
  SettingsKey key = nullptr;

  ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);  // opening this for reading would block
  EXPECT_FALSE(store.OpenKey(kSaverKey, &key));
  EXPECT_FALSE(store.CreateKey(kSaverKey, &key));
  unlink(file_.c_str());

  ASSERT_EQ(mkdir(file_.c_str(), 0700), 0);
  EXPECT_FALSE(store.OpenKey(kSaverKey, &key));
  EXPECT_FALSE(store.CreateKey(kSaverKey, &key));
  struct stat st;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// --- several writers at once ---

TEST_F(SettingsFileTest, ConcurrentWritersLoseNoValue) {
  WriteSettings("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"Keep\"=dword:0000002a\n");
  constexpr int kWriters = 6;
  constexpr uint32_t kRounds = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const std::string name = "Writer" + std::to_string(w);
      for (uint32_t round = 0; round < kRounds; ++round) {
        RegFileSettingsStore store(file_);
        SettingsKey key = nullptr;
        // Every other writer also adds a key of its own, so sections grow too.
        const std::string subKey = (w % 2) ? std::string(kSaverKey) + "\\W" + std::to_string(w)
                                           : std::string(kSaverKey);
        if (!store.CreateKey(subKey.c_str(), &key)) _exit(1);
        if (!store.SetDwordValue(key, name.c_str(), round)) _exit(2);
        store.CloseKey(key);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int w = 0; w < kWriters; ++w) {
    const std::string name = "Writer" + std::to_string(w);
    const std::string subKey = (w % 2) ? std::string(kSaverKey) + "\\W" + std::to_string(w)
                                       : std::string(kSaverKey);
    EXPECT_EQ(Query(subKey.c_str(), name.c_str()), Dword(kRounds - 1)) << name;
  }
  EXPECT_EQ(Query("Software\\Other", "Keep"), Dword(42));
  const std::string text = ReadAll(file_);
  EXPECT_EQ(text.rfind("REGEDIT4\n\n", 0), 0u);
  EXPECT_EQ(FolderEntries(folder_), std::set<std::string>{"settings.reg"});
}

}  // namespace
}  // namespace vorlash
