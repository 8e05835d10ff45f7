// The current user's settings on Linux: one text file in a format that
// regedit exports (REGEDIT4, or version 5 in UTF-16LE as regedit writes it
// today), so the same file imports on Windows. Behaves like the registry
// calls the host makes: a key that cannot be written cannot be opened with
// all access rights, reading never creates anything, and a write replaces
// the file atomically, in its own format, keeping every line it does not
// change; a write that cannot be made in full is not made at all, and
// LastFailure says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace vorlash {

// Larger files are not read, and never rewritten, so nothing in them is lost.
constexpr size_t kSettingsFileMaxBytes = 1 << 20;

// $XDG_CONFIG_HOME/vorlash-saver/settings.reg, or ~/.config/... when
// XDG_CONFIG_HOME is unset, empty or relative; the home folder comes from
// HOME when it is absolute, else from the password database. Empty when
// there is no absolute home at all: then nothing is read or saved.
std::string DefaultSettingsPath();

class RegFileSettingsStore final : public SettingsStore {
 public:
  explicit RegFileSettingsStore(std::string path);

  const std::string& Path() const { return path_; }

  bool OpenKey(const char* subKey, SettingsKey* key) override;
  bool QueryValue(SettingsKey key, const char* name, unsigned char* data,
                  uint32_t* size) override;
  bool CreateKey(const char* subKey, SettingsKey* key) override;
  bool SetDwordValue(SettingsKey key, const char* name, uint32_t value) override;
  void CloseKey(SettingsKey key) override;
  std::string LastFailure() const override { return lastFailure_; }

 private:
  std::string path_;
  std::string lastFailure_;
};

}  // namespace vorlash
