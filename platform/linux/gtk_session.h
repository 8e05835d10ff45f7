// GTK starts only when a dialog or message box is needed; the saver window
// itself never touches it.
#pragma once

namespace vorlash {

// Initialises GTK once; false when no display can be opened.
bool EnsureGtk();

}  // namespace vorlash
