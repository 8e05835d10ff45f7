#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vorlash {

// The settings and the close state of one run, owned by SaverMain.
struct SaverState {
  uint32_t passwordDelay = 15;   // seconds
  int32_t mouseThreshold = 50;   // pixels
  ScreenPoint startCursor = {0, 0};
  uint32_t startTick = 0;        // ms
  int32_t checkingPassword = 0;
  int32_t closeRequested = 0;    // once set, stays set
  int32_t useMirrors = 1;
};

}  // namespace vorlash
