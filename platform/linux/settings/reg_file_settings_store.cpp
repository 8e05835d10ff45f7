#include "platform/linux/settings/reg_file_settings_store.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/linux/settings/reg_file_format.h"

namespace vorlash {

namespace {

const char kNoHome[] =
    "there is no home folder to keep the settings in (HOME is unset or not an absolute path, "
    "and the password database gives none)";

// Temporary files are named for the file they replace, with this between the
// name and the six characters mkostemp picks: what a later save recognises
// as a leftover of a writer that was killed.
const char kTemporaryInfix[] = ".vorlash-tmp-";

// What a key handle points at.
struct FileKey {
  std::string sectionPath;
  // Created, but not yet in the file: its section goes in together with its
  // first value, so that a save that fails leaves no empty section behind;
  // a key closed without any value is written when it is closed.
  bool unwritten = false;
};

enum class ReadOutcome { Ok, Missing, Failed };

struct FileFacts {
  mode_t mode = 0600;
  uid_t owner = 0;
  gid_t group = 0;
};

std::string Describe(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

std::string NotAFile(const std::string& path, mode_t mode) {
  const char* kind = S_ISDIR(mode)                    ? "a folder"
                     : S_ISFIFO(mode)                 ? "a named pipe"
                     : S_ISSOCK(mode)                 ? "a socket"
                     : (S_ISCHR(mode) || S_ISBLK(mode)) ? "a device"
                                                      : "something else";
  return path + " is " + kind + ", not a file";
}

// Reads the whole file, but never more than the cap, and nothing that is not
// a regular file (a FIFO or a device could block or never end).
ReadOutcome ReadCapped(const std::string& path, std::string* text, FileFacts* facts,
                       std::string* why) {
  text->clear();
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadOutcome::Missing;
    *why = Describe(path, errno);
    return ReadOutcome::Failed;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *why = Describe(path, errno);
    close(fd);
    return ReadOutcome::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = NotAFile(path, st.st_mode);
    close(fd);
    return ReadOutcome::Failed;
  }
  if (static_cast<unsigned long long>(st.st_size) > kSettingsFileMaxBytes) {
    *why = path + " is larger than 1 MiB";
    close(fd);
    return ReadOutcome::Failed;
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
      *why = Describe(path, errno);
      close(fd);
      return ReadOutcome::Failed;
    }
    if (got == 0) break;
    text->append(buffer.data(), static_cast<size_t>(got));
    if (text->size() > kSettingsFileMaxBytes) {  // grew while we read it
      *why = path + " is larger than 1 MiB";
      close(fd);
      text->clear();
      return ReadOutcome::Failed;
    }
  }
  close(fd);
  return ReadOutcome::Ok;
}

// Access as the effective user, who is the one that would write.
bool MayReadAndWrite(const std::string& path, std::string* why) {
  if (faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0) return true;
  *why = Describe(path, errno);
  return false;
}

// The file's decoded text as a document, or null with the reason when it is
// none the saver reads.
std::unique_ptr<regfile::Document> ParsedDocument(const std::string& path, std::string text,
                                                  std::string* why) {
  auto document = std::make_unique<regfile::Document>(std::move(text));
  if (document->HasHeader()) return document;
  *why = path + " is no registry file: its first line is neither REGEDIT4 nor " +
         "Windows Registry Editor Version 5.00";
  return nullptr;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the folder and any missing parents, private to the user.
bool EnsureFolder(const std::string& folder, std::string* why, int depth = 0) {
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    *why = folder + " is not a folder";
    return false;
  }
  if (depth > 64 || folder == "/" || folder == ".") {
    *why = folder + ": too many folders to make";
    return false;
  }
  if (!EnsureFolder(FolderOf(folder), why, depth + 1)) return false;
  if (mkdir(folder.c_str(), 0700) == 0 || (errno == EEXIST && IsFolder(folder))) return true;
  *why = Describe(folder, errno);
  return false;
}

// A settings file that is a symbolic link is written through the link, so the
// link stays; a dangling link is left alone.
bool ResolveWriteTarget(const std::string& path, std::string* target, std::string* why) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) {
      const int error = errno;
      std::vector<char> link(4096);
      const ssize_t length = readlink(path.c_str(), link.data(), link.size());
      if (error == ENOENT && length > 0 && static_cast<size_t>(length) < link.size()) {
        *why = path + " is a link to " + std::string(link.data(), static_cast<size_t>(length)) +
               ", which does not exist";
      } else {
        *why = Describe(path, error);
      }
      return false;
    }
    *target = real;
    std::free(real);
    return true;
  }
  *target = path;
  return true;
}

// Gives errno on failure.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return false;
    if (wrote == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

bool InGroup(gid_t group) {
  if (getegid() == group) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = getgroups(count, groups.data());
  for (int i = 0; i < got; ++i) {
    if (groups[static_cast<size_t>(i)] == group) return true;
  }
  return false;
}

// Readers never see a half-written file: the new text goes to a temporary file
// beside the old one and is renamed over it once it is on disk. Anything that
// fails removes the temporary file, and the old file stays as it was.
bool ReplaceAtomically(const std::string& target, const std::string& bytes,
                       const FileFacts& facts, bool existed, std::string* why) {
  const std::string folder = FolderOf(target);
  const std::string pattern = folder + "/." + NameOf(target) + kTemporaryInfix + "XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    *why = Describe(target, errno);
    return false;
  }
  // Held while this writer lives: a later save removes only files nobody holds.
  flock(fd, LOCK_EX | LOCK_NB);
  if (existed) {
    // The file keeps its group where this user may give it one: root keeps
    // owner and group alike, a member of the group keeps the group. Failing
    // this is harmless. Before the mode, which a change of owner may clear.
    if (geteuid() == 0) {
      const bool kept = fchown(fd, facts.owner, facts.group) == 0;
      (void)kept;
    } else if (InGroup(facts.group)) {
      const bool kept = fchown(fd, static_cast<uid_t>(-1), facts.group) == 0;
      (void)kept;
    }
  }
  bool ok = fchmod(fd, facts.mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temp.data(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temp.data());
    *why = Describe(target, error);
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
  bool Acquire(const std::string& folder, std::string* why) {
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
      *why = Describe(folder, errno);
      return false;
    }
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        *why = Describe(folder, errno);
        return false;
      }
    }
    return true;
  }
  int Fd() const { return fd_; }
  ~WriterLock() {
    if (fd_ >= 0) close(fd_);
  }

 private:
  int fd_ = -1;
};

bool IsTemporaryName(const std::string& entry, const std::string& prefix) {
  if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  for (size_t i = prefix.size(); i < entry.size(); ++i) {
    const char c = entry[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

// Temporary files of writers killed before their rename. Called under the
// writers' lock, so no writer is between making its file and taking that
// file's own lock; a file whose lock someone still holds is left alone.
void RemoveLeftovers(int folderFd, const std::string& name) {
  const std::string prefix = "." + name + kTemporaryInfix;
  const int listFd = dup(folderFd);
  if (listFd < 0) return;
  DIR* dir = fdopendir(listFd);
  if (dir == nullptr) {
    close(listFd);
    return;
  }
  std::vector<std::string> found;
  while (const dirent* entry = readdir(dir)) {
    if (IsTemporaryName(entry->d_name, prefix)) found.push_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& entry : found) {
    const int fd = openat(folderFd, entry.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(folderFd, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      unlinkat(folderFd, entry.c_str(), 0);
    }
    close(fd);
  }
}

enum class RewriteOutcome { Failed, Unchanged, Changed };

// One read-modify-write of the file under the writers' lock, or with check
// alone, everything but the writing: nothing is made and nothing changes.
// The file is read again under the lock, so a concurrent writer's change is
// never lost. A file that is not a registry file, too large, unreadable or
// read-only is left as it is, and so is one the edit would take over the
// limit: the next read would ignore all of it, and every later write would
// be refused. The new text is written in the file's own encoding.
template <typename Edit>
RewriteOutcome Rewrite(const std::string& path, bool check, Edit edit, std::string* why) {
  if (path.empty()) {
    *why = kNoHome;
    return RewriteOutcome::Failed;
  }
  std::string target;
  if (!ResolveWriteTarget(path, &target, why)) return RewriteOutcome::Failed;
  const std::string folder = FolderOf(target);
  WriterLock lock;
  if (check) {
    // A folder yet to be made is made by the write; one that is there must
    // take the lock.
    if (IsFolder(folder) && !lock.Acquire(folder, why)) return RewriteOutcome::Failed;
  } else {
    if (!EnsureFolder(folder, why) || !lock.Acquire(folder, why)) return RewriteOutcome::Failed;
    // Earlier versions locked a file of this name, which stayed behind.
    unlink((target + ".lock").c_str());
    RemoveLeftovers(lock.Fd(), NameOf(target));
  }

  std::string original;
  FileFacts facts;
  bool existed = false;
  switch (ReadCapped(target, &original, &facts, why)) {
    case ReadOutcome::Ok:
      existed = true;
      if (!MayReadAndWrite(target, why)) return RewriteOutcome::Failed;
      break;
    case ReadOutcome::Missing:
      break;
    case ReadOutcome::Failed:
      return RewriteOutcome::Failed;
  }
  regfile::FileText form = regfile::DecodeFile(original);
  // An empty file holds nothing to keep, as after a crash of some other
  // editor; so does one of nothing but UTF-16's byte-order mark.
  if (form.text.empty()) form.text = regfile::NewFileTextFor(form.encoding);
  const auto document = ParsedDocument(target, std::move(form.text), why);
  if (document == nullptr) return RewriteOutcome::Failed;
  std::string updated;
  if (!regfile::EncodeFile(form, edit(*document), &updated)) {
    *why = target + " cannot hold the new text in its own encoding";
    return RewriteOutcome::Failed;
  }
  if (existed && updated == original) return RewriteOutcome::Unchanged;
  if (updated.size() > kSettingsFileMaxBytes) {
    *why = target + " would grow larger than 1 MiB";
    return RewriteOutcome::Failed;
  }
  if (check) return RewriteOutcome::Changed;
  return ReplaceAtomically(target, updated, facts, existed, why) ? RewriteOutcome::Changed
                                                                   : RewriteOutcome::Failed;
}

bool NewKeyHandle(const std::string& sectionPath, bool unwritten, SettingsKey* key) {
  FileKey* handle = new (std::nothrow) FileKey;
  if (handle == nullptr) return false;
  handle->sectionPath = sectionPath;
  handle->unwritten = unwritten;
  *key = handle;
  return true;
}

// Only an absolute folder: a relative one would name another folder from
// every working folder the saver is started in.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
  struct passwd entry;
  struct passwd* result = nullptr;
  while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (result == nullptr || result->pw_dir == nullptr || result->pw_dir[0] != '/') {
    return std::string();
  }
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
  lastFailure_.clear();
  if (key == nullptr) return false;
  *key = nullptr;
  std::string sectionPath;
  if (path_.empty()) {
    lastFailure_ = kNoHome;
    return false;
  }
  if (!regfile::SectionPathFor(subKey, &sectionPath)) return false;
  std::string text;
  if (ReadCapped(path_, &text, nullptr, &lastFailure_) != ReadOutcome::Ok) return false;
  // All access rights: a file this user may only read opens no key.
  if (!MayReadAndWrite(path_, &lastFailure_)) return false;
  const auto document =
      ParsedDocument(path_, regfile::DecodeFile(std::move(text)).text, &lastFailure_);
  if (document == nullptr || !document->KeyExists(sectionPath)) return false;
  return NewKeyHandle(sectionPath, false, key);
}

bool RegFileSettingsStore::QueryValue(SettingsKey key, const char* name, unsigned char* data,
                                      uint32_t* size) {
  lastFailure_.clear();
  if (key == nullptr || (data != nullptr && size == nullptr)) return false;
  const FileKey* handle = static_cast<const FileKey*>(key);
  std::string text;
  if (ReadCapped(path_, &text, nullptr, &lastFailure_) != ReadOutcome::Ok) return false;
  const auto document =
      ParsedDocument(path_, regfile::DecodeFile(std::move(text)).text, &lastFailure_);
  std::string value;
  if (document == nullptr || !document->FindValue(handle->sectionPath, name ? name : "", &value)) {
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
  lastFailure_.clear();
  if (key == nullptr) return false;
  *key = nullptr;
  std::string sectionPath;
  if (!regfile::SectionPathFor(subKey, &sectionPath)) {
    lastFailure_ = "no key can have that name";
    return false;
  }
  // Everything that could keep the key from being written is found now; the
  // writing waits for its first value.
  const RewriteOutcome outcome = Rewrite(
      path_, true, [&](const regfile::Document& document) { return document.WithKey(sectionPath); },
      &lastFailure_);
  if (outcome == RewriteOutcome::Failed) return false;
  return NewKeyHandle(sectionPath, outcome == RewriteOutcome::Changed, key);
}

bool RegFileSettingsStore::SetDwordValue(SettingsKey key, const char* name, uint32_t value) {
  lastFailure_.clear();
  if (key == nullptr) return false;
  FileKey* handle = static_cast<FileKey*>(key);
  // Written with this value or not at all, whatever comes of it.
  handle->unwritten = false;
  if (!regfile::IsWritableValueName(name)) {
    lastFailure_ = "a value name cannot hold a line break";
    return false;
  }
  const std::string valueName = name ? name : "";
  // The key's section comes with the value when the file has none yet.
  return Rewrite(
             path_, false,
             [&](const regfile::Document& document) {
               return document.WithDword(handle->sectionPath, valueName, value);
             },
             &lastFailure_) != RewriteOutcome::Failed;
}

void RegFileSettingsStore::CloseKey(SettingsKey key) {
  FileKey* handle = static_cast<FileKey*>(key);
  if (handle != nullptr && handle->unwritten) {
    lastFailure_.clear();
    Rewrite(
        path_, false,
        [&](const regfile::Document& document) { return document.WithKey(handle->sectionPath); },
        &lastFailure_);
  }
  delete handle;
}

}  // namespace vorlash
