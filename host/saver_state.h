#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vorlash {

struct SaverState {
  WindowHandle window = kNoWindow;
  uint32_t passwordDelay = 15;   // seconds
  int32_t mouseThreshold = 50;   // pixels
  ScreenPoint startCursor = {0, 0};
  uint32_t startTick = 0;        // ms
  int32_t checkingPassword = 0;
  int32_t closeRequested = 0;    // once set, stays set
  int32_t useMirrors = 1;
};

// The one record of the host, alive while a run mode runs.
extern SaverState* g_saverState;
// The platform the host talks to, for the window and dialog procedures.
extern Platform* g_platform;

}  // namespace vorlash
