// The settings store on the current user's registry hive.
#pragma once

#include "platform/platform.h"

namespace vorlash::win32 {

class RegistryStore : public SettingsStore {
 public:
  bool OpenKey(const char* subKey, SettingsKey* key) override;
  bool QueryValue(SettingsKey key, const char* name, unsigned char* data,
                  uint32_t* size) override;
  bool CreateKey(const char* subKey, SettingsKey* key) override;
  bool SetDwordValue(SettingsKey key, const char* name, uint32_t value) override;
  void CloseKey(SettingsKey key) override;
};

}  // namespace vorlash::win32
