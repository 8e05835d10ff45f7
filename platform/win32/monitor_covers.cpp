/*
 * Collects the system's monitors through functions looked up in user32.dll, and separately reduces
 * a monitor list to the rectangles that need covering. The enumeration callback fills a vector
 * owned by the function that starts it, reached through the LPARAM. The reduction makes no system
 * calls and depends only on its arguments.
 */
#include "platform/win32/monitor_covers.h"

namespace vorlash::win32 {

namespace {

// Shared edges count as inside, so a rectangle equal to the outer one passes too.
bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

using EnumDisplayMonitorsFunction = BOOL(WINAPI*)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
using GetMonitorInfoFunction = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);

struct Gathering {
  GetMonitorInfoFunction info;
  std::vector<MonitorArea>* monitors;
};

BOOL CALLBACK GatherMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  const auto* gathering = reinterpret_cast<const Gathering*>(data);
  MONITORINFO info;
  ZeroMemory(&info, sizeof info);
  // GetMonitorInfoA fails unless the size is set beforehand.
  info.cbSize = sizeof info;
  if (gathering->info(monitor, &info)) {
    gathering->monitors->push_back(
        MonitorArea{info.rcMonitor, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  // Goes on to the next monitor even when this one's query failed.
  return TRUE;
}

}  // namespace

std::vector<RECT> CoverRects(const std::vector<MonitorArea>& monitors, const RECT& primary) {
  std::vector<RECT> covers;
  for (const MonitorArea& monitor : monitors) {
    const RECT& r = monitor.rect;
    if (monitor.primary || r.right <= r.left || r.bottom <= r.top) continue;
    // A mirror of part of the primary screen already shows the saver.
    if (Inside(r, primary)) continue;
    // Two monitors both at (1920, 0, 3840, 1080) give one cover; partly overlapping ones each keep
    // their own.
    bool known = false;
    for (const RECT& cover : covers) known = known || Same(cover, r);
    if (!known) covers.push_back(r);
  }
  return covers;
}

std::vector<MonitorArea> SystemMonitors() {
  std::vector<MonitorArea> monitors;
  HMODULE user32 = GetModuleHandleA("user32.dll");
  if (user32 == nullptr) return monitors;
  const auto enumerate = reinterpret_cast<EnumDisplayMonitorsFunction>(
      reinterpret_cast<void*>(GetProcAddress(user32, "EnumDisplayMonitors")));
  const auto info = reinterpret_cast<GetMonitorInfoFunction>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetMonitorInfoA")));
  if (enumerate == nullptr || info == nullptr) return monitors;
  // May live on the stack, since the enumeration makes its callbacks before it returns.
  Gathering gathering{info, &monitors};
  enumerate(nullptr, nullptr, &GatherMonitor, reinterpret_cast<LPARAM>(&gathering));
  return monitors;
}

}  // namespace vorlash::win32
