#include "host/settings.h"

#include <cstdint>

namespace vorlash {

const char kSystemSaverKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";
const char kSaverKey[] = "Software\\Kelm\\Vorlash Saver";

namespace {

// A four-byte buffer; shorter data is widened with zeros, longer data fails
// the read and the field keeps its default.
template <typename Field>
void ReadValue(SettingsStore& store, SettingsKey key, const char* name, Field* field) {
  unsigned char buffer[4] = {0, 0, 0, 0};
  uint32_t size = sizeof buffer;
  if (!store.QueryValue(key, name, buffer, &size)) return;
  if (size > sizeof buffer) return;
  for (uint32_t i = size; i < sizeof buffer; ++i) buffer[i] = 0;
  // Put together low byte first, whatever the machine's byte order: the two bytes 2C 01 are
  // widened to 2C 01 00 00 and give 300.
  const uint32_t value = static_cast<uint32_t>(buffer[0]) | static_cast<uint32_t>(buffer[1]) << 8 |
                         static_cast<uint32_t>(buffer[2]) << 16 |
                         static_cast<uint32_t>(buffer[3]) << 24;
  *field = static_cast<Field>(value);
}

}  // namespace

void ReadSystemSettings(SaverState* state, SettingsStore& store) {
  state->passwordDelay = 15;
  state->mouseThreshold = 50;
  state->checkingPassword = 0;

  SettingsKey key = nullptr;
  if (!store.OpenKey(kSystemSaverKey, &key)) return;
  ReadValue(store, key, "Password Delay", &state->passwordDelay);
  ReadValue(store, key, "Mouse Threshold", &state->mouseThreshold);
  store.CloseKey(key);
  // No distance is below zero: such a threshold would close the saver at
  // the first pointer report, with no movement at all.
  if (state->mouseThreshold < 0) state->mouseThreshold = 50;
}

void ReadSaverSettings(SaverState* state, SettingsStore& store) {
  state->useMirrors = 1;

  SettingsKey key = nullptr;
  if (!store.OpenKey(kSaverKey, &key)) return;
  ReadValue(store, key, "UseMirrors", &state->useMirrors);
  store.CloseKey(key);
}

bool WriteSaverSettings(SaverState* state, SettingsStore& store) {
  SettingsKey key = nullptr;
  // Creates the key if need be, so that the first save works before the key exists.
  if (!store.CreateKey(kSaverKey, &key)) return false;
  const bool kept = store.SetDwordValue(key, "UseMirrors", static_cast<uint32_t>(state->useMirrors));
  store.CloseKey(key);
  return kept;
}

}  // namespace vorlash
