// The set-up failure box: a GTK message dialog with one OK button, or a
// line on standard error when there is no display to show it on.
#pragma once

namespace vorlash {

void ShowGtkErrorBox(const char* text, const char* caption);

}  // namespace vorlash
