// The monitors beside the primary one, each covered in black while the
// full-screen saver runs, so that no desktop shows on them. They take no
// input of their own: under the saver's grab, keys, buttons and movement
// over them reach the saver window and close it by the same rules.
#pragma once

#include <vector>

#include "platform/x11/primary_output.h"
#include "platform/x11/xlib.h"

namespace vorlash {

// Every RandR monitor that is not `primary`, clipped to nothing; an area
// the primary already covers whole is left out. Empty without RandR 1.5.
std::vector<ScreenArea> OtherMonitorAreas(Display* display, int screen, const ScreenArea& primary);

class MonitorCovers {
 public:
  MonitorCovers() = default;
  MonitorCovers(const MonitorCovers&) = delete;
  MonitorCovers& operator=(const MonitorCovers&) = delete;
  ~MonitorCovers() { Destroy(); }

  // Black override-redirect windows over `areas`, mapped above everything,
  // showing `cursor` (the saver's hidden one).
  void Create(Display* display, int screen, const std::vector<ScreenArea>& areas, Cursor cursor);
  void Destroy();
  const std::vector<Window>& Windows() const { return windows_; }

 private:
  Display* display_ = nullptr;
  std::vector<Window> windows_;
};

}  // namespace vorlash
