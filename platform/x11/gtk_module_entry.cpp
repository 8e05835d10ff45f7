// The entry points of vorlash-saver-gtk.so. The module's other references
// (termination signal, X error handlers) bind to the executable's own
// definitions, which the executable exports, so there is one copy of each.
#include "platform/x11/gtk_config_dialog.h"
#include "platform/x11/gtk_error_box.h"
#include "platform/x11/gtk_module.h"

extern "C" __attribute__((visibility("default"))) int vorlash_gtk_run_config_dialog(
    unsigned long owner, int useMirrors, int* checked) {
  const std::optional<bool> answer = vorlash::RunGtkConfigDialog(owner, useMirrors != 0);
  if (!answer) return 0;
  if (checked != nullptr) *checked = *answer ? 1 : 0;
  return 1;
}

extern "C" __attribute__((visibility("default"))) void vorlash_gtk_show_error_box(
    const char* text, const char* caption) {
  vorlash::ShowGtkErrorBox(text, caption);
}
