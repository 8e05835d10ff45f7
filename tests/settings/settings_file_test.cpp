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

#include "platform/linux/settings/reg_file_settings_store.h"
#include "tests/settings/settings_folder.h"

namespace vorlash {
namespace {

const char kSaverKey[] = "Software\\Kelm\\Vorlash Saver";
const char kSystemKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";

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

class SettingsFileTest : public SettingsFolderTest {
 protected:
  SettingsFileTest() : SettingsFolderTest("vorlash-settings") {}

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

  // As the dialog's OK does it; on failure *why is the store's reason.
  bool SetDword(const char* subKey, const char* name, uint32_t value, std::string* why = nullptr) {
    RegFileSettingsStore store(file_);
    SettingsKey key = nullptr;
    bool ok = store.CreateKey(subKey, &key) && store.SetDwordValue(key, name, value);
    store.CloseKey(key);
    if (why != nullptr) *why = ok ? std::string() : store.LastFailure();
    return ok;
  }

};

std::string Dword(uint32_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                     static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

// The text (ASCII, or UTF-8 of the Basic Multilingual Plane) as regedit
// writes a version 5 file: UTF-16LE after a byte-order mark. Written out
// here rather than taken from the store, so that the two cannot agree on a
// mistake.
std::string Utf16(const std::string& text, bool mark = true) {
  std::string out = mark ? "\xFF\xFE" : "";
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t unit = c;
    if (c >= 0xE0) {
      unit = ((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
      i += 3;
    } else if (c >= 0xC0) {
      unit = ((c & 0x1F) << 6) | (text[i + 1] & 0x3F);
      i += 2;
    } else {
      ++i;
    }
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  }
  return out;
}

// A 16-bit unit as its two bytes, low first.
std::string Unit(uint16_t unit) {
  return std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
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
      // A relative HOME is no folder anyone could find again from elsewhere.
      {nullptr, "relative/home", nullptr},
      {"relative/config", ".", nullptr},
  };
  const KeptSettingsEnvironment kept;
  struct passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  const std::string fromDatabase =
      std::string(entry->pw_dir) + (std::string(entry->pw_dir) == "/" ? "" : "/") +
      ".config/vorlash-saver/settings.reg";

  for (const Case& c : cases) {
    KeptSettingsEnvironment::Set("XDG_CONFIG_HOME", c.xdg);
    KeptSettingsEnvironment::Set("HOME", c.home);
    EXPECT_EQ(DefaultSettingsPath(), c.expected ? c.expected : fromDatabase)
        << "XDG_CONFIG_HOME=" << (c.xdg ? c.xdg : "(unset)")
        << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

// --- reading ---

TEST_F(SettingsFileTest, MissingFileOpensNothingAndReadingCreatesNothing) {
  RegFileSettingsStore store(file_);
  SettingsKey key = reinterpret_cast<SettingsKey>(1);
  EXPECT_FALSE(store.OpenKey(kSaverKey, &key));
  EXPECT_EQ(key, nullptr);
  EXPECT_FALSE(Exists(folder_));

  // No home, so no file (DefaultSettingsPath's empty answer): defaults, and
  // a save that says why it cannot be.
  RegFileSettingsStore nowhere("");
  EXPECT_FALSE(nowhere.OpenKey(kSaverKey, &key));
  EXPECT_FALSE(nowhere.CreateKey(kSaverKey, &key));
  EXPECT_NE(nowhere.LastFailure().find("no home folder"), std::string::npos)
      << nowhere.LastFailure();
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

// Section lines as regedit imports them: blanks may stand around the
// brackets, a section with nothing in it still makes its key, and "[]" names
// no key but still ends the section before it.
TEST_F(SettingsFileTest, SectionLinesMakeKeysAsOnImport) {
  const std::string saver = "[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]";
  const std::string other = "[HKEY_CURRENT_USER\\Software\\Other]";
  const std::string value = "\"UseMirrors\"=dword:00000000\n";
  struct Case {
    const char* what;
    std::string body;  // after the header
    bool opens;
    std::optional<std::string> useMirrors;
  };
  const Case cases[] = {
      {"blanks around the brackets", " \t" + saver + " \t\n" + value, true, Dword(0)},
      {"an empty section", saver + "\n" + other + "\n" + value, true, std::nullopt},
      {"an empty section at the end, without a line break", other + "\n" + value + saver, true,
       std::nullopt},
      {"\"[]\" after the section", saver + "\n[]\n" + value, true, std::nullopt},
      // regedit imports a trailing backslash as the key itself, as Wine's does two.
      {"a trailing backslash", "[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver\\]\n" + value,
       true, Dword(0)},
      {"two trailing backslashes",
       "[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver\\\\]\n" + value, true, Dword(0)},
      {"a trailing backslash on a sub key",
       "[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver\\Sub\\]\n" + value, true,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSettings("REGEDIT4\n\n" + c.body);
    RegFileSettingsStore store(file_);
    SettingsKey key = nullptr;
    EXPECT_EQ(store.OpenKey(kSaverKey, &key), c.opens);
    store.CloseKey(key);
    EXPECT_EQ(Query(kSaverKey, "UseMirrors"), c.useMirrors);
  }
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

// One value's lines at a time in the saver's section: data that parses whole
// is read, anything else reads as missing, as regedit skips a line it cannot
// import. Every case is its own file, so no other line can hide a fault.
TEST_F(SettingsFileTest, QueryValueReadsOnlyDataThatParsesWhole) {
  struct Case {
    const char* what;
    std::string lines;
    std::optional<std::string> expected;
    const char* name = "V";
  };
  const Case cases[] = {
      {"dword in capitals", "\"V\"=dword:ABCDEF01\n", Dword(0xABCDEF01)},
      {"dword in small letters", "\"V\"=dword:89abcdef\n", Dword(0x89ABCDEF)},
      {"dword with a letter past F", "\"V\"=dword:0000000G\n", std::nullopt},
      {"dword of nine digits", "\"V\"=dword:000000001\n", std::nullopt},
      {"blanks after the data", "\"V\"=dword:0000002a \t\n", Dword(42)},
      {"a misspelt type", "\"V\"=xword:00000001\n", std::nullopt},
      {"hex digits in either case", "\"V\"=hex:aF,Fa\n", std::string("\xAF\xFA")},
      {"blanks around the commas", "\"V\"=hex:01 ,02, \t03\n", std::string("\x01\x02\x03")},
      {"a byte with a bad first digit", "\"V\"=hex:g1\n", std::nullopt},
      {"a byte with a bad second digit", "\"V\"=hex:1g\n", std::nullopt},
      {"bytes without a comma", "\"V\"=hex:01 02\n", std::nullopt},
      {"a type of eight digits", "\"V\"=hex(00000004):07,00,00,00\n", Dword(7)},
      {"a type of nine digits", "\"V\"=hex(000000004):07,00,00,00\n", std::nullopt},
      {"no type", "\"V\"=hex():07,00,00,00\n", std::nullopt},
      {"a type not closed", "\"V\"=hex(4]:07,00,00,00\n", std::nullopt},
      {"a type and no bytes", "\"V\"=hex(0):\n", std::string()},
      {"text after a string", "\"V\"=\"abc\"x\n", std::nullopt},
      {"a string over two lines", "\"V\"=\"a\nb\"\n", std::nullopt},
      // Only a backslash continues hex data, and only into a line of digits.
      {"hex without a backslash before a line of digits", "\"V\"=hex:01,02\n  03,04\n",
       std::string("\x01\x02")},
      {"hex cut off before the next value", "\"W\"=hex:01,\\\n\"V\"=dword:00000003\n", Dword(3)},
      // A damaged line leaves nothing of itself in the value read after it.
      {"a damaged line before a dword", "\"V\"=hex:01,zz\n\"V\"=dword:00000002\n", Dword(2)},
      {"a damaged line before hex", "\"V\"=hex:01,zz\n\"V\"=hex:02\n", std::string("\x02")},
      {"an indented line", " \t\"V\"=dword:00000003\n", Dword(3)},
      {"no equals sign", "\"V\":dword:00000001\n", std::nullopt},
      {"names ignore case in every letter", "\"Zone\"=dword:00000001\n", Dword(1), "zONE"},
      {"names that differ only in their first letter",
       "\"Xpos\"=dword:00000001\n\"Ypos\"=dword:00000002\n", Dword(1), "Xpos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSettings("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n" + c.lines);
    EXPECT_EQ(Query(kSaverKey, c.name), c.expected);
  }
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

// A new key's section is written together with its first value, so that a
// save that fails leaves no empty section behind; a key closed without any
// value is written when it is closed, as the registry would have made it.
TEST_F(SettingsFileTest, CreateKeyMakesFolderAndFileOnlyWhenNeeded) {
  RegFileSettingsStore store(file_);
  SettingsKey key = nullptr;
  ASSERT_TRUE(store.CreateKey(kSaverKey, &key));
  ASSERT_NE(key, nullptr);
  EXPECT_FALSE(Exists(folder_)) << "the key was written before its value";
  ASSERT_TRUE(store.SetDwordValue(key, "UseMirrors", 1));
  store.CloseKey(key);
  struct stat st;
  ASSERT_EQ(stat(folder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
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

  ASSERT_TRUE(store.CreateKey("Software\\Empty", &key));
  store.CloseKey(key);
  EXPECT_EQ(ReadAll(file_),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n"
            "\"UseMirrors\"=dword:00000001\n\n[HKEY_CURRENT_USER\\Software\\Empty]\n");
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

// --- regedit's two formats ---

// What Wine's `regedit /E` wrote for a key with a sub key, binary data over
// two lines, a string outside ASCII (with a character beyond the Basic
// Multilingual Plane: a surrogate pair in UTF-16) and "UseMirrors" 0: version
// 5, UTF-16LE with a byte-order mark, CRLF. It reads as it stands, and a save
// gives it back in the same form with only the lines it sets changed.
TEST_F(SettingsFileTest, ARegeditExportInUtf16IsReadAndSavedInItsOwnForm) {
  const std::string exported =
      ReadAll(std::string(VORLASH_SETTINGS_FIXTURES) + "/wine-regedit-export.reg");
  ASSERT_EQ(exported.substr(0, 2), "\xFF\xFE");
  WriteSettings(exported);
  EXPECT_EQ(Query(kSaverKey, "UseMirrors"), Dword(0));
  EXPECT_EQ(Query((std::string(kSaverKey) + "\\Sub").c_str(), "Count"), Dword(42));
  // A string's data is its text in UTF-8 and a terminating zero.
  EXPECT_EQ(Query(kSaverKey, "Comment", 64),
            std::string("Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80\0", 13));
  std::string bytes;
  for (int i = 0; i < 32; ++i) bytes.push_back(static_cast<char>(i));
  EXPECT_EQ(Query(kSaverKey, "Blob", 32), bytes);

  EXPECT_TRUE(SetDword(kSaverKey, "UseMirrors", 1));
  EXPECT_TRUE(SetDword(kSaverKey, "Added", 2));
  EXPECT_TRUE(SetDword("Software\\Added", "First", 4));
  std::string expected = exported;
  const std::string old = Utf16("\"UseMirrors\"=dword:00000000\r\n", false);
  const size_t at = expected.find(old);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(at % 2, 0u);
  expected.replace(at, old.size(),
                   Utf16("\"UseMirrors\"=dword:00000001\r\n\"Added\"=dword:00000002\r\n", false));
  expected += Utf16("[HKEY_CURRENT_USER\\Software\\Added]\r\n\"First\"=dword:00000004\r\n", false);
  EXPECT_TRUE(ReadAll(file_) == expected) << "the saved file is not the export with the new lines";
  EXPECT_EQ(Query(kSaverKey, "UseMirrors"), Dword(1));
}

// A save keeps the form of the file it rewrites, header, encoding and line
// ends, and what it adds takes the file's line ends. Files that are not quite
// what regedit writes are read as far as they go and kept as they are.
TEST_F(SettingsFileTest, SavesKeepTheFilesHeaderEncodingAndLineEnds) {
  const std::string v5 = "Windows Registry Editor Version 5.00\n\n";
  const std::string saver = "[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n";
  const std::string before = saver + "\"UseMirrors\"=dword:00000000\n";
  const std::string after = saver + "\"UseMirrors\"=dword:00000001\n" +
                            "\n[HKEY_CURRENT_USER\\Software\\Added]\n\"First\"=dword:00000004\n";
  const std::string mark8 = "\xEF\xBB\xBF";
  // A comment with unpaired surrogates: a high one before a letter and at the
  // line's end, a low one on its own, and a pair in the wrong order.
  const std::string lone = Utf16("; ", false) + Unit(0xD800) + Utf16("A", false) + Unit(0xDC00) +
                           Unit(0xDC01) + Unit(0xD801) + Unit(0xDBFF) + Utf16("\n", false);
  struct Case {
    const char* what;
    std::string file;
    std::string saved;
    std::optional<std::string> useMirrors;  // as read before the save
  };
  const Case cases[] = {
      {"REGEDIT4, CRLF", WithBreaks("REGEDIT4\n\n" + before, "\r\n"),
       WithBreaks("REGEDIT4\n\n" + after, "\r\n"), Dword(0)},
      {"version 5 in UTF-8 with its mark, CRLF", mark8 + WithBreaks(v5 + before, "\r\n"),
       mark8 + WithBreaks(v5 + after, "\r\n"), Dword(0)},
      {"version 5 in UTF-8, LF", v5 + before, v5 + after, Dword(0)},
      {"version 5 in UTF-16, LF", Utf16(v5 + before), Utf16(v5 + after), Dword(0)},
      {"version 5 in UTF-16 with text outside ASCII, CRLF",
       Utf16(WithBreaks(v5 + "; \xC3\xA9 \xE2\x82\xAC\n" + before, "\r\n")),
       Utf16(WithBreaks(v5 + "; \xC3\xA9 \xE2\x82\xAC\n" + after, "\r\n")), Dword(0)},
      {"UTF-16 of an odd number of bytes: the stray byte stays at the end",
       Utf16(WithBreaks(v5 + before, "\r\n")) + "A", Utf16(WithBreaks(v5 + after, "\r\n")) + "A",
       Dword(0)},
      {"unpaired surrogates in UTF-16", Utf16(v5) + lone + Utf16(before, false),
       Utf16(v5) + lone + Utf16(after, false), Dword(0)},
      {"nothing but UTF-16's byte-order mark: a version 5 file in UTF-16 with CRLF",
       "\xFF\xFE", Utf16(WithBreaks(v5 + after, "\r\n")), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSettings(c.file);
    EXPECT_EQ(Query(kSaverKey, "UseMirrors"), c.useMirrors);
    EXPECT_TRUE(SetDword(kSaverKey, "UseMirrors", 1));
    EXPECT_TRUE(SetDword("Software\\Added", "First", 4));
    EXPECT_TRUE(ReadAll(file_) == c.saved) << "saved as: " << ::testing::PrintToString(ReadAll(file_));
    EXPECT_EQ(Query(kSaverKey, "UseMirrors"), Dword(1));
  }
}

// Where setting "UseMirrors" puts what it adds: a new value after the last
// line of its key's section that is not blank, a new section after one blank
// line, in the file's own line breaks. A damaged line is never taken for the
// value: it stays, and the value gets a line of its own after it.
TEST_F(SettingsFileTest, RewritesPutNewLinesWhereTheyBelong) {
  const std::string saver = "[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n";
  const std::string other = "[HKEY_CURRENT_USER\\Software\\Other]\n";
  const std::string a = "\"A\"=dword:00000001\n";
  const std::string set = "\"UseMirrors\"=dword:00000001\n";
  struct Case {
    const char* what;
    std::string before;
    const char* subKey;
    std::string after;
  };
  const Case cases[] = {
      {"only the header, without a line break", "REGEDIT4", kSaverKey,
       "REGEDIT4\n\n" + saver + set},
      {"no line break at the end", "REGEDIT4\n\n" + other + "\"A\"=dword:00000001", kSaverKey,
       "REGEDIT4\n\n" + other + a + "\n" + saver + set},
      {"a last line of blanks", "REGEDIT4\n\n" + other + a + " \t\n", kSaverKey,
       "REGEDIT4\n\n" + other + a + " \t\n" + saver + set},
      {"a last line of one character", "REGEDIT4\n\n" + other + ";\n", kSaverKey,
       "REGEDIT4\n\n" + other + ";\n\n" + saver + set},
      {"a line of blanks between sections", "REGEDIT4\n\n" + saver + a + " \t\n" + other,
       kSaverKey, "REGEDIT4\n\n" + saver + a + set + " \t\n" + other},
      {"a comment at the end, without a line break", "REGEDIT4\n\n" + saver + "; kept", kSaverKey,
       "REGEDIT4\n\n" + saver + "; kept\n" + set},
      {"a key that exists through its sub key", "REGEDIT4\n\n" + saver, "Software\\Kelm",
       "REGEDIT4\n\n" + saver + "\n[HKEY_CURRENT_USER\\Software\\Kelm]\n" + set},
      {"empty data and a blank, in CRLF",
       WithBreaks("REGEDIT4\n\n" + saver + "\"UseMirrors\"= \n", "\r\n"), kSaverKey,
       WithBreaks("REGEDIT4\n\n" + saver + "\"UseMirrors\"= dword:00000001\n", "\r\n")},
      {"a section with a trailing backslash, which is the key's",
       "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver\\]\n" + a + "\n" + other,
       kSaverKey,
       "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver\\]\n" + a + set + "\n" +
           other},
      {"damaged lines of the same name",
       "REGEDIT4\n\n" + saver + a + "\"UseMirrors\n\"UseMirrors\" dword:00000000\n", kSaverKey,
       "REGEDIT4\n\n" + saver + a + "\"UseMirrors\n\"UseMirrors\" dword:00000000\n" + set},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSettings(c.before);
    ASSERT_TRUE(SetDword(c.subKey, "UseMirrors", 1));
    EXPECT_EQ(ReadAll(file_), c.after);
    EXPECT_EQ(Query(c.subKey, "UseMirrors"), Dword(1));
  }
}

// A sub key or value name that no line or section could hold (a line break,
// an empty component) is refused, and the file stays as it was.
TEST_F(SettingsFileTest, NamesNoLineCanHoldAreRefused) {
  const std::string text =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n"
      "\"UseMirrors\"=dword:00000000\n";
  WriteSettings(text);
  for (const char* subKey : {"Software\nKelm", "Software\rKelm", "\\Software\\Kelm",
                             "Software\\\\Kelm", "Software\\\\"}) {
    SCOPED_TRACE(subKey);
    RegFileSettingsStore store(file_);
    SettingsKey key = nullptr;
    EXPECT_FALSE(store.CreateKey(subKey, &key));
    EXPECT_EQ(key, nullptr);
  }
  RegFileSettingsStore store(file_);
  SettingsKey key = nullptr;
  ASSERT_TRUE(store.OpenKey(kSaverKey, &key));
  EXPECT_FALSE(store.SetDwordValue(key, "Use\nMirrors", 1));
  EXPECT_FALSE(store.SetDwordValue(key, "Use\rMirrors", 1));
  store.CloseKey(key);
  EXPECT_EQ(ReadAll(file_), text);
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
  const std::string version5 = "Windows Registry Editor Version 5.00\r\n\r\n" + saverSection;
  const std::string utf16WithoutMark = Utf16(version5).substr(2);
  std::string utf16BigEndian = "\xFE\xFF";
  for (char c : version5) {
    utf16BigEndian.push_back('\0');
    utf16BigEndian.push_back(c);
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
      {"a blank line before the header", "\nREGEDIT4\n\n" + saverSection, false, std::nullopt},
      // regedit writes UTF-16 in little-endian order with the mark, and only so.
      {"version 5 in UTF-16 without its byte-order mark", utf16WithoutMark, false, std::nullopt},
      {"version 5 in big-endian UTF-16", utf16BigEndian, false, std::nullopt},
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
// file stays byte for byte. The limit holds for all that the save adds: a
// key's new section and its value go in together or not at all.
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
      {"room for the key's section but not for its value", false, 60, false},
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

    std::string why;
    EXPECT_EQ(SetDword(kSaverKey, "UseMirrors", 0, &why), c.stored);
    if (c.stored) {
      EXPECT_EQ(ReadAll(file_).size(), kSettingsFileMaxBytes);
      EXPECT_EQ(Query(kSaverKey, "UseMirrors"), Dword(0));
    } else {
      EXPECT_EQ(why, file_ + (c.spare < 0 ? " is larger than 1 MiB" : " would grow larger than 1 MiB"));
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
