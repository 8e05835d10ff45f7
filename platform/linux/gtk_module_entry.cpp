// The entry point of vorlash-saver-gtk.so, and the module's side of what it
// takes from the executable.
#include <cstring>
#include <string>

#include "platform/linux/gtk_error_box.h"
#include "platform/linux/gtk_module.h"
#include "platform/linux/gtk_session.h"
#include "platform/linux/gtk_settings_dialog.h"
#include "platform/linux/termination_signal.h"
#include "platform/x11/x11_errors.h"

namespace {

const VorlashGtkHost* g_host = nullptr;

int RunConfigDialog(unsigned long owner, int useMirrors, VorlashGtkStore store, void* context,
                    int* chosen) {
  if (!vorlash::EnsureGtk()) return -1;
  vorlash::GtkSettingsDialog dialog(useMirrors != 0, [&](bool choice, std::string* why) {
    char reason[256] = "";
    if (store(context, choice ? 1 : 0, reason, sizeof reason) != 0) return true;
    *why = reason;
    return false;
  });
  const std::optional<bool> answer = dialog.Run(owner);
  if (!answer) return 0;
  if (chosen != nullptr) *chosen = *answer ? 1 : 0;
  return 1;
}

const VorlashGtkModule kModule{&RunConfigDialog, &vorlash::ShowGtkErrorBox};

}  // namespace

// The GTK code asks these of the executable that loaded it.
namespace vorlash {
bool TerminationRequested() { return g_host->terminationRequested() != 0; }
int TerminationWakeFd() { return g_host->terminationWakeFd; }
void InstallQuietXHandlers() { g_host->installQuietXHandlers(); }
}  // namespace vorlash

extern "C" __attribute__((visibility("default"))) const VorlashGtkModule* vorlash_gtk_module(
    const VorlashGtkHost* host) {
  if (host == nullptr) return nullptr;
  g_host = host;
  return &kModule;
}
