// The GTK dialog and error box live in a module of their own,
// vorlash-saver-gtk.so, loaded the first time either is needed: GTK and the
// fifty-odd libraries under it cost every start that links them, and a
// full-screen run never shows either.
#pragma once

#include <optional>

namespace vorlash {

// As RunGtkConfigDialog; answers nothing when the module cannot be loaded.
std::optional<bool> RunConfigDialogFromModule(unsigned long owner, bool useMirrors);

// As ShowGtkErrorBox; a line on standard error when the module cannot be loaded.
void ShowErrorBoxFromModule(const char* text, const char* caption);

}  // namespace vorlash

// The module's entry points, looked up by name.
extern "C" {
// Answers 1 and sets *checked when the dialog was confirmed, 0 otherwise.
int vorlash_gtk_run_config_dialog(unsigned long owner, int useMirrors, int* checked);
void vorlash_gtk_show_error_box(const char* text, const char* caption);
}
