// Which window system a run of the Linux saver uses. The full-screen saver
// goes to the Wayland compositor that WAYLAND_DISPLAY names, and to X11 when
// that cannot start; everything that X11 programs host (--root,
// --window-id, XSCREENSAVER_WINDOW, /p with their window) and the dialog
// stay on X11, since the window they name is an X window. The dialog's GTK
// chooses its own backend either way.
#pragma once

#include <string>

#include "platform/linux/hack_options.h"

namespace vorlash {

enum class WindowSystem {
  X11,
  WaylandThenX11,  // Wayland; X11 where no compositor can show the saver
};

// command as parsed from argv, windowsCommandLine the Windows grammar's
// text it leads to (for WindowsGrammar), and the two variables' values
// (null when not set).
WindowSystem ChooseWindowSystem(const HackCommand& command, const std::string& windowsCommandLine,
                                const char* waylandDisplay, const char* screensaverWindow);

}  // namespace vorlash
