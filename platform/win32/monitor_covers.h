// The monitors beside the primary one, which the full-screen saver covers
// in black so that no desktop shows on them.
#pragma once

#include <vector>

#include "platform/win32/win32_headers.h"

namespace vorlash::win32 {

struct MonitorArea {
  RECT rect;  // virtual-screen pixels
  bool primary;
};

// The rectangles to cover while the saver's window fills `primary`: every
// monitor that is not the primary, has pixels and does not lie wholly
// inside `primary`; each rectangle once, in the order given.
std::vector<RECT> CoverRects(const std::vector<MonitorArea>& monitors, const RECT& primary);

// The system's monitors. EnumDisplayMonitors and GetMonitorInfoA are looked
// up when asked for, so that the saver still loads where they are missing
// (Windows 95, Windows 98's first edition, NT 4); there the list is empty.
std::vector<MonitorArea> SystemMonitors();

using MonitorSource = std::vector<MonitorArea> (*)();

}  // namespace vorlash::win32
