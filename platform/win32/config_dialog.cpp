#include "platform/win32/config_dialog.h"

namespace vorlash::win32 {

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    const auto* state = reinterpret_cast<const ConfigDialogState*>(lParam);
    CheckDlgButton(dialog, kCheckUseMirrors,
                   state != nullptr && state->useMirrors ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;  // the focus goes to the first tab stop, OK
  }
  if (message != WM_COMMAND) return FALSE;
  auto* state = reinterpret_cast<ConfigDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  // The high word is the notification code, whatever sent the command.
  switch (LOWORD(wParam)) {
    case IDOK:
      if (state != nullptr) {
        state->useMirrors = IsDlgButtonChecked(dialog, kCheckUseMirrors) == BST_CHECKED;
      }
      EndDialog(dialog, IDOK);
      return FALSE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return FALSE;
    default:
      return FALSE;
  }
}

std::optional<bool> RunConfigDialog(HINSTANCE instance, HWND owner, bool useMirrors) {
  // A number that names no window would make the dialog fail to appear at
  // all; it is shown without an owner instead.
  if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
  ConfigDialogState state{useMirrors};
  const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(kConfigDialogId), owner,
                                         &ConfigDialogProc, reinterpret_cast<LPARAM>(&state));
  if (result != IDOK) return std::nullopt;
  return state.useMirrors;
}

}  // namespace vorlash::win32
