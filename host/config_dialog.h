#pragma once

#include "platform/platform.h"

namespace vorlash {

intptr_t ConfigDialogProc(DialogHandle dialog, DialogMessageKind kind, uintptr_t wParam,
                          intptr_t lParam);

void ChangeSaverPassword(WindowHandle window);

extern const char kPasswordChangeLibrary[];
extern const char kPasswordChangeFunction[];

}  // namespace vorlash
