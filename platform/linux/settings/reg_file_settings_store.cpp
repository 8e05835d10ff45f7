#include "platform/linux/settings/reg_file_settings_store.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/linux/settings/reg_file_format.h"

namespace vorlash {

namespace {

// What a key handle points at: the section path of an opened key.
struct FileKey {
  std::string sectionPath;
};

enum class ReadOutcome { Ok, Missing, Unreadable, TooLarge };

struct FileFacts {
  mode_t mode = 0600;
  uid_t owner = 0;
  gid_t group = 0;
};

// Reads the whole file, but never more than the cap, and nothing that is not
// a regular file (a FIFO or a device could block or never end).
ReadOutcome ReadCapped(const std::string& path, std::string* text, FileFacts* facts) {
  text->clear();
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? ReadOutcome::Missing : ReadOutcome::Unreadable;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ReadOutcome::Unreadable;
  }
  if (static_cast<unsigned long long>(st.st_size) > kSettingsFileMaxBytes) {
    close(fd);
    return ReadOutcome::TooLarge;
  }
  if (facts != nullptr) {
    facts->mode = st.st_mode & 07777;
    facts->owner = st.st_uid;
    facts->group = st.st_gid;
  }
  std::vector<char> buffer(64 * 1024);
  while (true) {
    ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(fd);
      return ReadOutcome::Unreadable;
    }
    if (got == 0) break;
    text->append(buffer.data(), static_cast<size_t>(got));
    if (text->size() > kSettingsFileMaxBytes) {  // grew while we read it
      close(fd);
      text->clear();
      return ReadOutcome::TooLarge;
    }
  }
  close(fd);
  return ReadOutcome::Ok;
}

// Access as the effective user, who is the one that would write.
bool MayReadAndWrite(const std::string& path) {
  return faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the folder and any missing parents, private to the user.
bool EnsureFolder(const std::string& folder, int depth = 0) {
  if (IsFolder(folder)) return true;
  if (depth > 64 || folder == "/" || folder == ".") return false;
  if (!EnsureFolder(FolderOf(folder), depth + 1)) return false;
  if (mkdir(folder.c_str(), 0700) == 0) return true;
  return errno == EEXIST && IsFolder(folder);
}

// A settings file that is a symbolic link is written through the link, so the
// link stays; a dangling link is left alone.
bool ResolveWriteTarget(const std::string& path, std::string* target) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return false;
    *target = real;
    std::free(real);
    return true;
  }
  *target = path;
  return true;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// Readers never see a half-written file: the new text goes to a temporary file
// beside the old one and is renamed over it once it is on disk.
bool ReplaceAtomically(const std::string& target, const std::string& text, const FileFacts& facts,
                       bool existed) {
  const std::string folder = FolderOf(target);
  const size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string pattern = folder + "/." + name + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fchmod(fd, facts.mode) == 0;
  if (ok && existed && geteuid() == 0) {
    // Root saving a user's file must not take it over; failing this is harmless.
    const bool keptOwner = fchown(fd, facts.owner, facts.group) == 0;
    (void)keptOwner;
  }
  ok = ok && WriteAll(fd, text) && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  ok = ok && rename(temp.data(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.data());
    return false;
  }
  int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    fsync(folderFd);  // the rename itself reaches the disk
    close(folderFd);
  }
  return true;
}

// Serialises writers of every process; released when it goes out of scope.
// The lock is taken on the folder itself, so that no lock file is left
// beside the settings; the folder outlives every rename inside it.
class WriterLock {
 public:
  bool Acquire(const std::string& folder) {
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) return false;
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) return false;
    }
    return true;
  }
  ~WriterLock() {
    if (fd_ >= 0) close(fd_);
  }

 private:
  int fd_ = -1;
};

// One read-modify-write of the file under the writers' lock. The file is read
// again under the lock, so a concurrent writer's change is never lost. A file
// that is not REGEDIT4, too large, unreadable or read-only is left as it is,
// and so is one the edit would take over the limit: the next read would
// ignore all of it, and every later write would be refused.
template <typename Edit>
bool Rewrite(const std::string& path, Edit edit) {
  if (path.empty()) return false;
  std::string target;
  if (!ResolveWriteTarget(path, &target)) return false;
  if (!EnsureFolder(FolderOf(target))) return false;
  WriterLock lock;
  if (!lock.Acquire(FolderOf(target))) return false;
  // Earlier versions locked a file of this name, which stayed behind.
  unlink((target + ".lock").c_str());

  std::string original;
  FileFacts facts;
  bool existed = false;
  switch (ReadCapped(target, &original, &facts)) {
    case ReadOutcome::Ok:
      existed = true;
      if (!MayReadAndWrite(target)) return false;
      break;
    case ReadOutcome::Missing:
      break;
    case ReadOutcome::Unreadable:
      return false;
    case ReadOutcome::TooLarge:
      errno = EFBIG;  // the reason the dialog shows
      return false;
  }
  // An empty file holds nothing to keep, as after a crash of some other editor.
  regfile::Document document(original.empty() ? std::string(regfile::kNewFileText) : original);
  if (!document.HasHeader()) return false;
  std::string updated = edit(document);
  if (existed && updated == original) return true;
  if (updated.size() > kSettingsFileMaxBytes) {
    errno = EFBIG;
    return false;
  }
  return ReplaceAtomically(target, updated, facts, existed);
}

bool NewKeyHandle(const std::string& sectionPath, SettingsKey* key) {
  FileKey* handle = new (std::nothrow) FileKey;
  if (handle == nullptr) return false;
  handle->sectionPath = sectionPath;
  *key = handle;
  return true;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
  struct passwd entry;
  struct passwd* result = nullptr;
  while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (result == nullptr || result->pw_dir == nullptr) return std::string();
  return result->pw_dir;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string DefaultSettingsPath() {
  std::string base;
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome != nullptr && configHome[0] == '/') {
    base = WithoutTrailingSlashes(configHome);
  } else {
    std::string home = HomeFolder();
    if (home.empty()) return std::string();
    base = WithoutTrailingSlashes(home);
    if (base != "/") base += "/";
    base += ".config";
  }
  if (base != "/") base += "/";
  return base + "vorlash-saver/settings.reg";
}

RegFileSettingsStore::RegFileSettingsStore(std::string path) : path_(std::move(path)) {}

bool RegFileSettingsStore::OpenKey(const char* subKey, SettingsKey* key) {
  if (key == nullptr) return false;
  *key = nullptr;
  std::string sectionPath;
  if (path_.empty() || !regfile::SectionPathFor(subKey, &sectionPath)) return false;
  std::string text;
  if (ReadCapped(path_, &text, nullptr) != ReadOutcome::Ok) return false;
  // All access rights: a file this user may only read opens no key.
  if (!MayReadAndWrite(path_)) return false;
  regfile::Document document(std::move(text));
  if (!document.HasHeader() || !document.KeyExists(sectionPath)) return false;
  return NewKeyHandle(sectionPath, key);
}

bool RegFileSettingsStore::QueryValue(SettingsKey key, const char* name, unsigned char* data,
                                      uint32_t* size) {
  if (key == nullptr || (data != nullptr && size == nullptr)) return false;
  const FileKey* handle = static_cast<const FileKey*>(key);
  std::string text;
  if (ReadCapped(path_, &text, nullptr) != ReadOutcome::Ok) return false;
  regfile::Document document(std::move(text));
  std::string value;
  if (!document.HasHeader() ||
      !document.FindValue(handle->sectionPath, name ? name : "", &value)) {
    return false;
  }
  const uint32_t length = static_cast<uint32_t>(value.size());
  if (data == nullptr) {  // only the size was asked for
    if (size != nullptr) *size = length;
    return true;
  }
  if (length > *size) {
    *size = length;  // as the registry answers "more data"; the buffer is untouched
    return false;
  }
  if (length > 0) std::memcpy(data, value.data(), length);
  *size = length;
  return true;
}

bool RegFileSettingsStore::CreateKey(const char* subKey, SettingsKey* key) {
  if (key == nullptr) return false;
  *key = nullptr;
  std::string sectionPath;
  if (!regfile::SectionPathFor(subKey, &sectionPath)) return false;
  if (!Rewrite(path_, [&](const regfile::Document& document) {
        return document.WithKey(sectionPath);
      })) {
    return false;
  }
  return NewKeyHandle(sectionPath, key);
}

bool RegFileSettingsStore::SetDwordValue(SettingsKey key, const char* name, uint32_t value) {
  if (key == nullptr || !regfile::IsWritableValueName(name)) return false;
  const std::string sectionPath = static_cast<const FileKey*>(key)->sectionPath;
  const std::string valueName = name ? name : "";
  return Rewrite(path_, [&](const regfile::Document& document) {
    return document.WithDword(sectionPath, valueName, value);
  });
}

void RegFileSettingsStore::CloseKey(SettingsKey key) { delete static_cast<FileKey*>(key); }

}  // namespace vorlash
