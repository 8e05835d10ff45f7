/*
 * Translates between Win32 message numbers and the host's message kinds. One table serves both
 * directions, so a new entry takes effect in each; dialog messages go through a switch of their
 * own.
 */
#include "platform/win32/message_translation.h"

#include "platform/win32/win32_headers.h"

namespace vorlash::win32 {

namespace {

// Each number and each kind stands in the table once, so the first match is the only one,
// whichever way it is searched.
struct KindEntry {
  uint32_t message;
  MessageKind kind;
};

// WM_SYSKEYDOWN is deliberately absent: Alt combinations and F10 are not
// the key presses that close the saver.
constexpr KindEntry kKinds[] = {
    {WM_CREATE, MessageKind::Create},
    {WM_DESTROY, MessageKind::Destroy},
    {WM_SETCURSOR, MessageKind::SetCursor},
    {WM_KEYDOWN, MessageKind::KeyDown},
    {WM_LBUTTONDOWN, MessageKind::LeftButtonDown},
    {WM_RBUTTONDOWN, MessageKind::RightButtonDown},
    {WM_MBUTTONDOWN, MessageKind::MiddleButtonDown},
    {WM_MOUSEMOVE, MessageKind::MouseMove},
    {WM_ACTIVATE, MessageKind::Activate},
    {WM_ACTIVATEAPP, MessageKind::ActivateApp},
    {WM_NCACTIVATE, MessageKind::NcActivate},
    {WM_SYSCOMMAND, MessageKind::SysCommand},
    {WM_CLOSE, MessageKind::Close},
    {WM_QUIT, MessageKind::Quit},
};

}  // namespace

MessageKind KindOfMessage(uint32_t message) {
  for (const KindEntry& entry : kKinds) {
    if (entry.message == message) return entry.kind;
  }
  // WM_SYSKEYDOWN ends up here too, and SaverWindowProc leaves it to the default handling.
  return MessageKind::Other;
}

uint32_t MessageOfKind(MessageKind kind) {
  for (const KindEntry& entry : kKinds) {
    if (entry.kind == kind) return entry.message;
  }
  // No entry uses 0, which is WM_NULL, so it can stand for a kind without a number, such as Other.
  return 0;
}

Message ToHostMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // The raw number travels along as the last member, since Other alone would not tell which
  // message came.
  return Message{static_cast<WindowHandle>(window), KindOfMessage(message), wParam, lParam,
                 message};
}

DialogMessageKind KindOfDialogMessage(uint32_t message) {
  switch (message) {
    case WM_INITDIALOG:
      return DialogMessageKind::InitDialog;
    case WM_COMMAND:
      return DialogMessageKind::Command;
    default:
      return DialogMessageKind::Other;
  }
}

}  // namespace vorlash::win32
