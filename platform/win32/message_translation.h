// Win32 message numbers <-> the host's message kinds. Only the messages the
// host has rules for get a kind of their own; the rest are Other and keep
// their number for the default handling.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vorlash::win32 {

MessageKind KindOfMessage(uint32_t message);

// The message number for a kind the host posts or sends; 0 for Other.
uint32_t MessageOfKind(MessageKind kind);

Message ToHostMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);

DialogMessageKind KindOfDialogMessage(uint32_t message);

}  // namespace vorlash::win32
