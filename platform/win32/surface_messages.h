// What the saver's window makes of a Win32 message: the neutral event, if
// any, and whether the default window procedure still handles it.
#pragma once

#include <optional>

#include "platform/platform.h"
#include "platform/win32/win32_headers.h"

namespace vorlash::win32 {

struct SurfaceMessage {
  std::optional<Event> event;
  bool callDefault = true;  // false: the procedure answers 0 itself
};

// WM_SETCURSOR, WM_NCCREATE and WM_DESTROY need the window and are left to
// the procedure; here they only take the default handling.
SurfaceMessage TranslateSurfaceMessage(UINT message, WPARAM wParam, bool fullScreen);

}  // namespace vorlash::win32
