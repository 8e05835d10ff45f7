// The configuration dialog of the GTK module, called the same way from
// every window system: GTK picks its own backend (X11 or Wayland).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace vorlash {

// As Platform::RunConfigDialog; a refused store shows settings' own reason.
// A module that cannot be loaded, or a GTK that finds no display, is told
// on standard error (the latter with noDisplayCause) and answers nothing.
std::optional<bool> RunGtkConfigDialog(NativeWindow owner, bool useMirrors,
                                       const std::function<bool(bool)>& store,
                                       const SettingsStore& settings,
                                       const std::string& noDisplayCause);

}  // namespace vorlash
