#pragma once

#include "host/saver_state.h"
#include "platform/platform.h"

namespace vorlash {

extern const char kSystemSaverKey[];
extern const char kSaverKey[];

void ReadSystemSettings(SaverState* state, SettingsStore& store);
void ReadSaverSettings(SaverState* state, SettingsStore& store);
// True when the store kept the value.
bool WriteSaverSettings(SaverState* state, SettingsStore& store);

}  // namespace vorlash
