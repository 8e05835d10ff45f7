// Dialog 104 of the resources: "Use Mirrors" (1001), OK and Cancel.
#pragma once

#include <optional>

#include "platform/win32/win32_headers.h"

namespace vorlash::win32 {

constexpr int kConfigDialogId = 104;
constexpr int kCheckUseMirrors = 1001;

// What the dialog shows and, after OK, what the user chose; handed to the
// procedure as the dialog's creation parameter.
struct ConfigDialogState {
  bool useMirrors;
};

// Where a window of `size` goes to sit centred over `over`, moved as little
// as needed to lie inside `bounds` (its top-left corner inside, when it is
// larger).
POINT CentredOrigin(SIZE size, const RECT& over, const RECT& bounds);

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Modal over owner; the choice after OK, nothing after Cancel or when the
// dialog cannot be made.
std::optional<bool> RunConfigDialog(HINSTANCE instance, HWND owner, bool useMirrors);

}  // namespace vorlash::win32
