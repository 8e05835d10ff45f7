// The Linux settings store's file handling, on temporary folders: what a
// rewrite gives the file it leaves, which failures it reports and how it
// leaves everything as it was, the folders it makes, and the descriptors and
// accounts it copes with.
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "host/saver_state.h"
#include "host/settings.h"
#include "platform/linux/settings/reg_file_settings_store.h"
#include "tests/settings/settings_folder.h"

// The password database, where a test gives the account an entry larger
// than the buffer sysconf suggests (a directory service's may be): the
// entry needs `needed` bytes, and sysconf suggests `suggestion`.
struct LargeEntry {
  size_t needed = 0;  // 0: the system's own database
  long suggestion = 0;
  std::string home;
};
LargeEntry g_largeEntry;

extern "C" int getpwuid_r(uid_t uid, struct passwd* entry, char* buffer, size_t size,
                          struct passwd** result) {
  if (g_largeEntry.needed == 0) {
    using Lookup = int (*)(uid_t, struct passwd*, char*, size_t, struct passwd**);
    static const auto real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getpwuid_r"));
    return real(uid, entry, buffer, size, result);
  }
  *result = nullptr;
  if (size < g_largeEntry.needed) return ERANGE;
  std::snprintf(buffer, size, "%s", g_largeEntry.home.c_str());
  *entry = passwd{};
  entry->pw_dir = buffer;
  entry->pw_uid = uid;
  *result = entry;
  return 0;
}

extern "C" long sysconf(int name) {
  if (name == _SC_GETPW_R_SIZE_MAX && g_largeEntry.needed != 0) return g_largeEntry.suggestion;
  using Ask = long (*)(int);
  static const auto real = reinterpret_cast<Ask>(dlsym(RTLD_NEXT, "sysconf"));
  return real(name);
}

namespace vorlash {
namespace {

namespace fs = std::filesystem;

const char kSaverKey[] = "Software\\Kelm\\Vorlash Saver";
const char kSaverText[] =
    "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n"
    "\"UseMirrors\"=dword:00000000\n";
const uid_t kNobody = 65534;

// Every entry under the folder, with a digest of a file's bytes, a link's target and a
// mode: whatever a failed write might have touched or left behind.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    std::string facts = std::to_string(st.st_mode & 07777) + " ";
    if (S_ISLNK(st.st_mode)) {
      facts += "link " + fs::read_symlink(entry.path()).string();
    } else if (S_ISDIR(st.st_mode)) {
      facts += "folder";
    } else if (!S_ISREG(st.st_mode)) {
      facts += "neither file nor folder";  // reading a named pipe would block
    } else {
      const std::string bytes = ReadAll(path);
      facts += "file of " + std::to_string(bytes.size()) + " bytes, hash " +
               std::to_string(std::hash<std::string>()(bytes));
    }
    entries[path.substr(folder.size())] = facts;
  }
  return entries;
}

size_t OpenDescriptors() {
  size_t count = 0;
  for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it) {
    ++count;
  }
  return count;
}

// Runs the body in a child process, as "nobody" when the test runs as root
// (root's access ignores mode bits), and gives its exit code; 10 and above
// mean the child could not be set up. A CPU-time cap ends a body that spins.
int InChild(bool asUnprivilegedUser, const std::function<int()>& body) {
  pid_t child = fork();
  if (child < 0) return 12;
  if (child == 0) {
    struct rlimit cpu = {20, 20};
    setrlimit(RLIMIT_CPU, &cpu);
    if (asUnprivilegedUser && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(10);
    }
    _exit(body());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return 13;
  if (!WIFEXITED(status)) {
    ADD_FAILURE() << "the child ended by signal " << WTERMSIG(status);
    return 14;
  }
  return WEXITSTATUS(status);
}

class SettingsStoreTest : public SettingsFolderTest {
 protected:
  SettingsStoreTest() : SettingsFolderTest("vorlash-store") {}

  // Sets a value in a key that may have to be added; false if either fails.
  static bool SetDword(const std::string& path, const char* subKey, const char* name,
                       uint32_t value) {
    RegFileSettingsStore store(path);
    SettingsKey key = nullptr;
    if (!store.CreateKey(subKey, &key)) return false;
    const bool ok = store.SetDwordValue(key, name, value);
    store.CloseKey(key);
    return ok;
  }

};

// --- what a rewrite leaves ---

TEST_F(SettingsStoreTest, NewFilesArePrivateAndRewritesKeepModeOwnerAndPlace) {
  ASSERT_TRUE(SetDword(file_, kSaverKey, "UseMirrors", 1));
  struct stat st;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "a new file is the user's alone";

  // A lock file an earlier version left beside the settings goes with the next write.
  WriteAll(file_ + ".lock", "");
  ASSERT_EQ(chmod(file_.c_str(), 0644), 0);
  const bool asRoot = geteuid() == 0;
  const gid_t otherGroup = 12345;  // distinct from the owner, so a swap shows
  if (asRoot) {
    ASSERT_EQ(chown(file_.c_str(), kNobody, otherGroup), 0);
  }
  ASSERT_TRUE(SetDword(file_, kSaverKey, "UseMirrors", 2));
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  if (asRoot) {
    EXPECT_EQ(st.st_uid, kNobody) << "root saving a user's file leaves it the user's";
    EXPECT_EQ(st.st_gid, otherGroup);
  }
  EXPECT_FALSE(fs::exists(file_ + ".lock"));

  // A write that changes nothing leaves the very same file; it is held open
  // so that a replacement could not be given its inode number.
  const int held = open(file_.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_TRUE(SetDword(file_, kSaverKey, "UseMirrors", 2));
  struct stat after;
  ASSERT_EQ(stat(file_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, st.st_ino) << "an unchanged file was replaced";
  ASSERT_TRUE(SetDword(file_, kSaverKey, "UseMirrors", 3));
  ASSERT_EQ(stat(file_.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, st.st_ino) << "control: a change replaces the file";
  close(held);
}

// --- failures ---

// Each way a save can fail leaves every file and folder as it was (no
// half-written settings, no temporary file, no new folder) and says why in
// the store's own words, not in whatever errno holds by then. A new key's
// section is never written without its value, so a file with room for the
// one but not the other, on a disk or under a limit, stays as it is too.
TEST_F(SettingsStoreTest, FailedSavesLeaveEverythingAsItWasAndSayWhy) {
  // A REGEDIT4 file of `size` bytes without the saver's key, ending in a
  // blank line, so that the key's section is all that goes before its value.
  const auto withoutSaverKey = [](size_t size) {
    std::string text = "REGEDIT4\n\n; ";
    text += std::string(size - text.size() - 2, 'x') + "\n\n";
    return text;
  };
  const size_t sectionLine =
      std::string("[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n").size();
  const size_t valueLine = std::string("\"UseMirrors\"=dword:00000001\n").size();
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const std::string tooLong(250, 's');
  struct Case {
    const char* what;
    std::string path;  // under the case's folder
    // Runs in the child before the save: 0, or 10 and above when it cannot be done here.
    std::function<int(const std::string& base)> prepare;
    std::function<std::string(const std::string& base)> reason;
  };
  const Case cases[] = {
      {"the folder's place is taken by a file", "/blocker/settings.reg",
       [](const std::string& base) {
         WriteAll(base + "/blocker", "not a folder\n");
         return 0;
       },
       [](const std::string& base) { return base + "/blocker is not a folder"; }},
      {"a named pipe in the file's place", "/settings.reg",
       [](const std::string& base) { return mkfifo((base + "/settings.reg").c_str(), 0600) ? 11 : 0; },
       [](const std::string& base) { return base + "/settings.reg is a named pipe, not a file"; }},
      {"a folder in the file's place", "/settings.reg",
       [](const std::string& base) { return mkdir((base + "/settings.reg").c_str(), 0700) ? 11 : 0; },
       [](const std::string& base) { return base + "/settings.reg is a folder, not a file"; }},
      {"a dangling link in the file's place", "/settings.reg",
       [](const std::string& base) {
         return symlink((base + "/gone/real.reg").c_str(), (base + "/settings.reg").c_str()) ? 11 : 0;
       },
       [](const std::string& base) {
         return base + "/settings.reg is a link to " + base + "/gone/real.reg, which does not exist";
       }},
      {"the temporary file's name would be too long", "/" + tooLong,
       [&](const std::string& base) {
         WriteAll(base + "/" + tooLong, kSaverText);
         return 0;
       },
       [&](const std::string& base) { return base + "/" + tooLong + ": File name too long"; }},
      {"room under the size limit for the key's section but not for its value", "/settings.reg",
       [&](const std::string& base) {
         WriteAll(base + "/settings.reg",
                  withoutSaverKey(kSettingsFileMaxBytes - sectionLine - valueLine / 2));
         return 0;
       },
       [](const std::string& base) { return base + "/settings.reg would grow larger than 1 MiB"; }},
      // A file system of its own, in a mount namespace of the child's own
      // that ends with it: the file ends just short of a page, the section
      // still fits in that page and the value does not, and the disk has as
      // many pages free as the file holds.
      {"a full disk with room for the key's section but not for its value", "/settings.reg",
       [&](const std::string& base) {
         if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             mount("tmpfs", base.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
           return 20;
         }
         const std::string text = withoutSaverKey(2 * page - sectionLine - valueLine / 2);
         if ((text.size() + sectionLine) > 2 * page || text.size() + sectionLine + valueLine <= 2 * page) {
           return 21;
         }
         WriteAll(base + "/settings.reg", text);
         const int filler = open((base + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
         const std::string block(page, 'f');
         off_t filled = 0;
         while (write(filler, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
           filled += static_cast<off_t>(page);
         }
         const bool freed = ftruncate(filler, filled - static_cast<off_t>(2 * page)) == 0;
         close(filler);
         return freed ? 0 : 22;
       },
       [](const std::string& base) { return base + "/settings.reg: No space left on device"; }},
      // The same where no file system can be mounted: a file size limit
      // lets the temporary file have the section but not the value.
      {"a file size limit with room for the key's section but not for its value", "/settings.reg",
       [&](const std::string& base) {
         const std::string text = withoutSaverKey(4000);
         WriteAll(base + "/settings.reg", text);
         signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
         const rlim_t limit = text.size() + sectionLine;
         struct rlimit size = {limit, limit};
         return setrlimit(RLIMIT_FSIZE, &size) != 0 ? 11 : 0;
       },
       [](const std::string& base) { return base + "/settings.reg: File too large"; }},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string base = root_ + "/case" + std::to_string(index++);
    ASSERT_EQ(mkdir(base.c_str(), 0700), 0);
    const int code = InChild(false, [&]() {
      const int prepared = c.prepare(base);
      if (prepared != 0) return prepared;
      const auto before = Snapshot(base);
      RegFileSettingsStore store(base + c.path);
      SaverState state;
      state.useMirrors = 1;
      errno = ENOENT;  // what an earlier call might have left
      if (WriteSaverSettings(&state, store)) return 1;
      if (Snapshot(base) != before) return 2;
      if (store.LastFailure() != c.reason(base)) {
        std::fprintf(stderr, "the reason given: \"%s\"\n", store.LastFailure().c_str());
        return 3;
      }
      return 0;
    });
    if (code >= 20) {
      std::printf("[   NOTE   ] %s: no file system can be mounted here (code %d); the file size "
                  "limit stands in for it\n", c.what, code);
      continue;
    }
    ASSERT_LT(code, 10) << "could not set up the child";
    EXPECT_EQ(code, 0) << "1: the save reported success, 2: something changed, 3: the wrong reason";
  }
}

// A member of the file's group who saves it, not its owner, replaces it by a
// file of their own: it keeps the group, so that the group keeps its access,
// and its mode. Real accounts, and the save runs as the member through
// runuser, as a desktop session would run it.
TEST_F(SettingsStoreTest, ASaveByAMemberOfTheFilesGroupKeepsTheGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "making accounts needs root";
  // Made once, under a lock: several test runs may ask at the same time.
  const int made = std::system(
      "flock /run/lock/vorlash-settings-users.lock sh -c '"
      "getent group vorlash-settings-shared >/dev/null || "
      "groupadd --system vorlash-settings-shared; "
      "for u in owner member; do id -u vorlash-settings-$u >/dev/null 2>&1 || "
      "useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "
      "$( [ $u = member ] && echo -G vorlash-settings-shared ) vorlash-settings-$u; done"
      "' >/dev/null 2>&1");
  const struct group* shared = getgrnam("vorlash-settings-shared");
  const gid_t sharedGroup = shared ? shared->gr_gid : 0;
  const struct passwd* owner = getpwnam("vorlash-settings-owner");
  const uid_t ownerUid = owner ? owner->pw_uid : 0;
  const struct passwd* member = getpwnam("vorlash-settings-member");
  const uid_t memberUid = member ? member->pw_uid : 0;
  if (made != 0 || shared == nullptr || owner == nullptr || member == nullptr) {
    GTEST_SKIP() << "cannot make the accounts here";
  }

  // The member runs a copy of the tool where it can reach it.
  const std::string tool = root_ + "/settings-tool";
  fs::copy_file(VORLASH_SETTINGS_TOOL, tool);
  ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  // The folder is the group's, but not set-group-ID, so that only the store
  // can give the new file its group.
  ASSERT_EQ(mkdir(folder_.c_str(), 0770), 0);
  ASSERT_EQ(chown(folder_.c_str(), ownerUid, sharedGroup), 0);
  ASSERT_EQ(chmod(folder_.c_str(), 0770), 0);
  WriteAll(file_, kSaverText);
  ASSERT_EQ(chown(file_.c_str(), ownerUid, sharedGroup), 0);
  ASSERT_EQ(chmod(file_.c_str(), 0660), 0);

  const std::string command =
      "runuser -u vorlash-settings-member -- " + tool + " " + file_ + " 1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  struct stat st;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, memberUid) << "control: the file was replaced by the member";
  EXPECT_EQ(st.st_gid, sharedGroup) << "the file lost its group";
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_NE(ReadAll(file_).find("\"UseMirrors\"=dword:00000001"), std::string::npos);
}

// A file the user may write but not read is not taken for a missing one that
// a new file may replace, and a folder the user may not open cannot hold the
// writers' lock: both refuse every write.
TEST_F(SettingsStoreTest, FilesThatCannotBeReadOrLockedAreLeftAlone) {
  struct Case {
    const char* what;
    mode_t fileMode;
    mode_t folderMode;
  };
  const Case cases[] = {
      {"a file the user may only write", 0200, 0700},
      {"a folder the user may not open", 0600, 0300},
  };
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mkdir(folder_.c_str(), 0700);
    WriteAll(file_, kSaverText);
    if (geteuid() == 0) {
      ASSERT_EQ(chown(folder_.c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(chown(file_.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(file_.c_str(), c.fileMode), 0);
    ASSERT_EQ(chmod(folder_.c_str(), c.folderMode), 0);
    const int code = InChild(true, [&]() {
      if (access(folder_.c_str(), X_OK) != 0) return 11;  // the test's folder is closed to us
      RegFileSettingsStore store(file_);
      SettingsKey key = nullptr;
      if (store.CreateKey("Software\\Added", &key)) return 1;
      if (SetDword(file_, kSaverKey, "UseMirrors", 1)) return 2;
      return 0;
    });
    if (code >= 10) GTEST_SKIP() << "cannot act as an unprivileged user here (code " << code << ")";
    EXPECT_EQ(code, 0) << "1: a key was added, 2: a value was set";
    ASSERT_EQ(chmod(folder_.c_str(), 0700), 0);
    EXPECT_EQ(ReadAll(file_), kSaverText);
    EXPECT_EQ(Snapshot(folder_).size(), 1u) << "something was left beside the file";
  }
}

// --- the calls themselves ---

TEST_F(SettingsStoreTest, CallsThatCannotWorkAreRefusedAndChangeNothing) {
  mkdir(folder_.c_str(), 0700);
  WriteAll(file_, std::string(kSaverText) + "\"One\"=hex:2a\n");
  const std::string before = ReadAll(file_);
  RegFileSettingsStore store(file_);
  EXPECT_FALSE(store.OpenKey(kSaverKey, nullptr));
  EXPECT_FALSE(store.CreateKey(kSaverKey, nullptr));
  SettingsKey key = reinterpret_cast<SettingsKey>(1);
  EXPECT_FALSE(store.CreateKey("\\Software\\Added", &key));
  EXPECT_EQ(key, nullptr);
  EXPECT_FALSE(store.SetDwordValue(nullptr, "UseMirrors", 1));

  ASSERT_TRUE(store.OpenKey(kSaverKey, &key));
  EXPECT_FALSE(store.SetDwordValue(key, "Two\nLines", 1));
  unsigned char data[4] = {0, 0, 0, 0};
  EXPECT_FALSE(store.QueryValue(key, "One", data, nullptr)) << "a buffer without a size";
  EXPECT_TRUE(store.QueryValue(key, "One", nullptr, nullptr)) << "asks only whether it exists";
  EXPECT_FALSE(store.QueryValue(key, "None", nullptr, nullptr));
  uint32_t size = sizeof data;
  ASSERT_TRUE(store.QueryValue(key, "One", data, &size));
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(data[0], 0x2a) << "a one-byte value is copied";
  EXPECT_EQ(ReadAll(file_), before);

  ASSERT_EQ(unlink(file_.c_str()), 0);
  size = sizeof data;
  EXPECT_FALSE(store.QueryValue(key, "One", data, &size)) << "the file is gone";
  store.CloseKey(key);
}

// errno is looked at only when a call failed: one left at EINTR by an
// earlier interrupted call takes nothing from what is read.
TEST_F(SettingsStoreTest, ReadingIgnoresAnErrnoLeftByEarlierCalls) {
  mkdir(folder_.c_str(), 0700);
  WriteAll(file_, kSaverText);
  const int code = InChild(false, [&]() {
    RegFileSettingsStore store(file_);
    SettingsKey key = nullptr;
    errno = EINTR;
    if (!store.OpenKey(kSaverKey, &key)) return 1;
    unsigned char data[4];
    uint32_t size = sizeof data;
    errno = EINTR;
    if (!store.QueryValue(key, "UseMirrors", data, &size) || size != 4) return 2;
    store.CloseKey(key);
    return 0;
  });
  EXPECT_EQ(code, 0) << "1: the key did not open, 2: the value was not read";
}

TEST_F(SettingsStoreTest, NoDescriptorIsLeftOpen) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"no file", [] {}},
      {"a folder in the file's place", [&] { mkdir(file_.c_str(), 0700); }},
      {"a file over the limit",
       [&] { WriteAll(file_, kSaverText + std::string(kSettingsFileMaxBytes, '\n')); }},
      {"a good file", [&] { WriteAll(file_, kSaverText); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    mkdir(folder_.c_str(), 0700);
    c.prepare();
    const size_t before = OpenDescriptors();
    RegFileSettingsStore store(file_);
    SettingsKey key = nullptr;
    if (store.OpenKey(kSaverKey, &key)) {
      uint32_t size = 0;
      store.QueryValue(key, "UseMirrors", nullptr, &size);
      store.CloseKey(key);
    }
    SetDword(file_, kSaverKey, "UseMirrors", 1);
    EXPECT_EQ(OpenDescriptors(), before);
  }
}

// --- folders ---

// Missing folders are made, but no deeper than 65 at once, and a relative
// path counts from the working folder.
TEST_F(SettingsStoreTest, MissingFoldersAreMadeWithinADepthLimit) {
  struct Case {
    const char* what;
    std::string path;  // relative to the test's folder
    bool stored;
  };
  std::string deepest;
  for (int i = 0; i < 65; ++i) deepest += "d/";
  const Case cases[] = {
      {"one missing folder more than the limit", "d/" + deepest + "settings.reg", false},
      {"as many missing folders as the limit", deepest + "settings.reg", true},
      {"no folder", "settings.reg", true},
      {"a folder of one letter", "e/settings.reg", true},
      {"two folders", "f/g/settings.reg", true},
  };
  const std::string workingFolder = fs::current_path().string();
  ASSERT_EQ(chdir(root_.c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = Snapshot(root_);
    EXPECT_EQ(SetDword(c.path, kSaverKey, "UseMirrors", 1), c.stored);
    if (c.stored) {
      EXPECT_EQ(ReadAll(root_ + "/" + c.path),
                "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n"
                "\"UseMirrors\"=dword:00000001\n");
    } else {
      EXPECT_EQ(Snapshot(root_), before) << "a folder was made";
    }
  }
  ASSERT_EQ(chdir(workingFolder.c_str()), 0);
}

// --- where the file lives ---

TEST(DefaultSettingsPathEdgeTest, RootFoldersAndAccountsWithoutAHome) {
  const KeptSettingsEnvironment kept;
  struct Case {
    const char* xdg;   // null: unset
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/", "/home/u", "/vorlash-saver/settings.reg"},
      {"//", "/home/u", "/vorlash-saver/settings.reg"},
      {nullptr, "/", "/.config/vorlash-saver/settings.reg"},
      {nullptr, "//", "/.config/vorlash-saver/settings.reg"},
  };
  for (const Case& c : cases) {
    KeptSettingsEnvironment::Set("XDG_CONFIG_HOME", c.xdg);
    setenv("HOME", c.home, 1);
    EXPECT_EQ(DefaultSettingsPath(), c.expected)
        << "XDG_CONFIG_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << c.home;
  }

  // A user the password database does not know, as in many containers, has
  // no home and so no settings file.
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  if (geteuid() == 0) {
    uid_t unknown = 4000000;
    while (getpwuid(unknown) != nullptr) ++unknown;
    const int code = InChild(false, [&]() {
      if (setgid(unknown) != 0 || setuid(unknown) != 0) return 10;
      if (!DefaultSettingsPath().empty()) return 1;
      setenv("HOME", "relative", 1);  // names no folder either
      return DefaultSettingsPath().empty() ? 0 : 2;
    });
    EXPECT_EQ(code, 0) << "1: without HOME, 2: with a relative HOME";
  }
}

// Without HOME the home comes from the password database, whose entry may
// need more than the buffer sysconf suggests: it is asked again with a
// buffer twice as large, up to 1 MiB.
TEST(DefaultSettingsPathEdgeTest, TheAccountsHomeHoweverLargeItsEntry) {
  const KeptSettingsEnvironment kept;
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  const std::string found = "/home/large/.config/vorlash-saver/settings.reg";
  struct Case {
    const char* what;
    size_t needed;
    long suggestion;
    std::string expected;
  } cases[] = {
      {"what sysconf suggests", 1024, 1024, found},
      {"five times that", 5000, 1024, found},
      {"1 MiB", size_t{1} << 20, 1024, found},
      {"more than 1 MiB", (size_t{1} << 20) + (size_t{1} << 19), 1024, ""},
      {"no suggestion", 10000, -1, found},
      {"no suggestion, more than 1 MiB", (size_t{1} << 20) + (size_t{1} << 19), -1, ""},
      {"a suggestion of nothing", 10000, 0, found},
      {"a suggestion of one byte", 10000, 1, found},
  };
  for (const Case& c : cases) {
    g_largeEntry = LargeEntry{c.needed, c.suggestion, "/home/large"};
    const std::string path = DefaultSettingsPath();
    g_largeEntry = LargeEntry{};
    EXPECT_EQ(path, c.expected) << c.what;
  }

  // A relative HOME is passed over for the database's home; a relative home
  // there is none either.
  setenv("HOME", "relative/home", 1);
  g_largeEntry = LargeEntry{1024, 1024, "/home/large"};
  EXPECT_EQ(DefaultSettingsPath(), found) << "a relative HOME";
  g_largeEntry = LargeEntry{1024, 1024, "home/large"};
  EXPECT_EQ(DefaultSettingsPath(), "") << "a relative home in the database";
  g_largeEntry = LargeEntry{};
}

}  // namespace
}  // namespace vorlash
