// The configuration dialog in GTK 3: the same controls, texts and tab
// order as the Windows one.
#pragma once

#include <optional>

namespace vorlash {

// Runs the dialog modally, transient for the X window owner (0: none; a
// number that names no window is ignored), with the box checked as given.
// OK (Enter) answers the box; Cancel, Esc, the title bar's close and a
// termination signal answer nothing, as does a missing display.
std::optional<bool> RunGtkConfigDialog(unsigned long owner, bool useMirrors);

}  // namespace vorlash
