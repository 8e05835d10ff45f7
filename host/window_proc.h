#pragma once

#include "host/saver_state.h"
#include "platform/platform.h"

namespace vorlash {

// The saver window's procedure: records creation, ends the loop on
// destruction, and in full screen watches the user and runs the close path.
intptr_t SaverWindowProc(const Message& message);

void RequestClose(SaverState* state);
void BeginPasswordCheck(SaverState* state);
void EndPasswordCheck(SaverState* state);
bool VerifySaverPassword(WindowHandle window);

extern const char kPasswordLibrary[];
extern const char kVerifyFunction[];

}  // namespace vorlash
