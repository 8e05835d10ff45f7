#pragma once

#include "host/saver_state.h"
#include "platform/platform.h"

namespace vorlash {

// The dialog over owner, showing the setting; OK stores the choice, a
// cancel stores nothing.
void RunConfiguration(Platform& platform, SaverState& state, NativeWindow owner);

// The system's password change, where there is one.
void ChangeSaverPassword(Platform& platform, NativeWindow owner);

}  // namespace vorlash
