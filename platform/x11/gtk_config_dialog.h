// Dialog 104 in GTK 3: the same controls, texts and tab order as the
// Windows resource, laid out in the same dialog units.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vorlash {

// Runs the dialog modally, transient for the X window owner (0: none; a
// number that names no window is ignored). The procedure gets InitDialog,
// then Command 1 (OK, Enter) or 2 (Cancel, Esc, the title bar's close).
// Answers the result given to EndGtkConfigDialog, 2 when a termination
// signal ended it, -1 when there is no display.
intptr_t RunGtkConfigDialog(unsigned long owner, DialogProcedure procedure);

void CheckGtkDialogButton(DialogHandle dialog, int id, bool checked);
bool IsGtkDialogButtonChecked(DialogHandle dialog, int id);
void EndGtkConfigDialog(DialogHandle dialog, intptr_t result);

}  // namespace vorlash
