#include "host/config_dialog.h"

#include "host/saver_state.h"
#include "host/settings.h"

namespace vorlash {

const char kPasswordChangeLibrary[] = "MPR.DLL";
const char kPasswordChangeFunction[] = "PwdChangePasswordA";

intptr_t ConfigDialogProc(DialogHandle dialog, DialogMessageKind kind, uintptr_t wParam,
                          intptr_t /*lParam*/) {
  Platform& platform = *g_platform;
  SaverState* state = g_saverState;
  if (!state) return 0;

  if (kind == DialogMessageKind::InitDialog) {
    platform.CheckDialogButton(dialog, kCheckUseMirrors, state->useMirrors != 0);
    return 1;  // the platform focuses the first tab stop, OK
  }
  if (kind == DialogMessageKind::Command) {
    switch (wParam & 0xFFFFu) {
      case kIdOk:
        state->useMirrors = platform.IsDialogButtonChecked(dialog, kCheckUseMirrors) ? 1 : 0;
        WriteSaverSettings(state, platform.Settings());
        platform.EndDialogWith(dialog, kIdOk);
        return 0;
      case kIdCancel:
        platform.EndDialogWith(dialog, kIdCancel);
        return 0;
      default:
        break;
    }
  }
  return 0;
}

void ChangeSaverPassword(WindowHandle window) {
  Platform& platform = *g_platform;
  LibraryHandle library = platform.LoadSystemLibrary(kPasswordChangeLibrary);
  if (!library) return;
  void* change = platform.FindLibraryFunction(library, kPasswordChangeFunction);
  if (change) platform.CallPwdChangePassword(change, "SCRSAVE", window, 0, 0);
  platform.FreeSystemLibrary(library);
}

}  // namespace vorlash
