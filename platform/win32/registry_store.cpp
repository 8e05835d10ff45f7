#include "platform/win32/registry_store.h"

#include "platform/win32/win32_headers.h"

namespace vorlash::win32 {

bool RegistryStore::OpenKey(const char* subKey, SettingsKey* key) {
  HKEY opened = nullptr;
  // All access rights, even for reading: a key the user may only read
  // counts as not there.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS) {
    return false;
  }
  *key = opened;
  return true;
}

bool RegistryStore::QueryValue(SettingsKey key, const char* name, unsigned char* data,
                               uint32_t* size) {
  // The type is not asked for: any value that fits the buffer is taken.
  DWORD length = *size;
  const LONG result =
      RegQueryValueExA(static_cast<HKEY>(key), name, nullptr, nullptr, data, &length);
  *size = length;
  return result == ERROR_SUCCESS;
}

bool RegistryStore::CreateKey(const char* subKey, SettingsKey* key) {
  HKEY created = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &created, &disposition) != ERROR_SUCCESS) {
    return false;
  }
  *key = created;
  return true;
}

bool RegistryStore::SetDwordValue(SettingsKey key, const char* name, uint32_t value) {
  const DWORD data = value;
  return RegSetValueExA(static_cast<HKEY>(key), name, 0, REG_DWORD,
                        reinterpret_cast<const BYTE*>(&data), sizeof data) == ERROR_SUCCESS;
}

void RegistryStore::CloseKey(SettingsKey key) { RegCloseKey(static_cast<HKEY>(key)); }

}  // namespace vorlash::win32
