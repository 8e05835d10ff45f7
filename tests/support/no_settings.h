// A settings store that holds nothing and takes nothing, for the tests of a
// platform that must be given one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace vorlash {

class NoSettings : public SettingsStore {
 public:
  bool OpenKey(const char*, SettingsKey*) override { return false; }
  bool QueryValue(SettingsKey, const char*, unsigned char*, uint32_t*) override { return false; }
  bool CreateKey(const char*, SettingsKey*) override { return false; }
  bool SetDwordValue(SettingsKey, const char*, uint32_t) override { return false; }
  void CloseKey(SettingsKey) override {}
  std::string LastFailure() const override { return failure; }

  std::string failure;  // what a test has the store say
};

}  // namespace vorlash
