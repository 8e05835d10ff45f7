#include "platform/win32/config_dialog.h"

namespace vorlash::win32 {

namespace {

LONG Clamped(LONG at, LONG length, LONG low, LONG high) {
  if (at + length > high) at = high - length;
  return at < low ? low : at;
}

RECT WorkArea() {
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// Every monitor's pixels; the primary screen's where the system does not
// know of more (Windows 95, NT 4).
RECT VirtualScreen(const RECT& fallback) {
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (width <= 0 || height <= 0) return fallback;
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return RECT{left, top, left + width, top + height};
}

// The dialog resource puts it at (0, 0): the screen's corner without an
// owner, over the owner's caption with one.
void CentreDialog(HWND dialog) {
  RECT own;
  if (!GetWindowRect(dialog, &own)) return;
  const RECT work = WorkArea();
  RECT over = work;
  RECT bounds = work;
  HWND owner = GetWindow(dialog, GW_OWNER);
  if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner) &&
      GetWindowRect(owner, &over)) {
    // The owner may sit on another monitor than the primary.
    bounds = VirtualScreen(work);
  } else {
    over = work;
  }
  const POINT at = CentredOrigin(SIZE{own.right - own.left, own.bottom - own.top}, over, bounds);
  SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

POINT CentredOrigin(SIZE size, const RECT& over, const RECT& bounds) {
  const LONG x = over.left + (over.right - over.left - size.cx) / 2;
  const LONG y = over.top + (over.bottom - over.top - size.cy) / 2;
  return POINT{Clamped(x, size.cx, bounds.left, bounds.right),
               Clamped(y, size.cy, bounds.top, bounds.bottom)};
}

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    const auto* state = reinterpret_cast<const ConfigDialogState*>(lParam);
    CheckDlgButton(dialog, kCheckUseMirrors,
                   state != nullptr && state->useMirrors ? BST_CHECKED : BST_UNCHECKED);
    CentreDialog(dialog);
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
