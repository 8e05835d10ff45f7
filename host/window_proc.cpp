/*
 * Handles the saver window's messages, working through g_platform, g_runMode and g_saverState. In
 * full screen, user input or a loss of activation leads to RequestClose, which marks the state and
 * posts Close; when that message arrives, RunClosePath destroys the window, after a password check
 * if the delay has passed. Destroy then posts the quit. While the prompt is up, checkingPassword
 * suspends the watching and keeps a second close from starting.
 */
#include "host/window_proc.h"

#include <cstdint>

#include "host/run_mode.h"

namespace vorlash {

const char kPasswordLibrary[] = "PASSWORD.CPL";
const char kVerifyFunction[] = "VerifyScreenSavePwd";

namespace {

bool Watching(const SaverState& state) {
  return g_runMode == FullScreen && !state.checkingPassword;
}

int64_t Distance(int32_t a, int32_t b) {
  const int64_t d = static_cast<int64_t>(a) - static_cast<int64_t>(b);
  return d < 0 ? -d : d;
}

void RunClosePath(SaverState& state, WindowHandle window) {
  // A Close that RequestClose did not prepare is ignored, and so is one that arrives during a
  // check, which would otherwise open a second prompt.
  if (!state.closeRequested || state.checkingPassword) return;

  // Unsigned, so that a wrap of the tick counter in between does no harm.
  const uint32_t elapsed = g_platform->TickCount() - state.startTick;
  // With a delay of 15, a close at 15000 ms needs no password, while one at 15001 ms does.
  if (elapsed <= state.passwordDelay * 1000u) {
    g_platform->DestroySaverWindow(window);
    return;
  }

  BeginPasswordCheck(&state);
  const bool mayClose = VerifySaverPassword(window);
  EndPasswordCheck(&state);
  if (mayClose) g_platform->DestroySaverWindow(window);
}

}  // namespace

void RequestClose(SaverState* state) {
  // Set before the message goes out, because RunClosePath ignores a Close that finds the flag
  // clear.
  state->closeRequested = 1;
  g_platform->PostToWindow(state->window, MessageKind::Close, 0, 0);
}

void BeginPasswordCheck(SaverState* state) {
  // Changed before SetCursor is sent, since the handler reads the flag to choose the arrow over
  // the hidden cursor.
  state->checkingPassword = 1;
  g_platform->SendToWindow(state->window, MessageKind::SetCursor, 0, 0);
}

void EndPasswordCheck(SaverState* state) {
  state->checkingPassword = 0;
  g_platform->SendToWindow(state->window, MessageKind::SetCursor, 0, 0);
  // The threshold counts from here again; otherwise movement made while answering the prompt could
  // request another close at once.
  state->startCursor = g_platform->CursorPosition();
}

// Answers true without asking on the NT family, and also when the library or its function cannot
// be found, so the window then closes without a prompt.
bool VerifySaverPassword(WindowHandle window) {
  Platform& platform = *g_platform;
  if (platform.IsNtFamily()) return true;

  LibraryHandle library = platform.LoadSystemLibrary(kPasswordLibrary);
  if (!library) return true;
  void* verify = platform.FindLibraryFunction(library, kVerifyFunction);
  if (!verify) {
    platform.FreeSystemLibrary(library);
    return true;
  }
  // Returns only when the user has answered the system's prompt.
  const int32_t result = platform.CallVerifyScreenSavePwd(verify, window);
  // Freed only after the call, because verify points into the library.
  platform.FreeSystemLibrary(library);
  return result != 0;
}

intptr_t SaverWindowProc(const Message& message) {
  Platform& platform = *g_platform;
  SaverState* state = g_saverState;
  if (!state) return platform.DefaultHandling(message);

  switch (message.kind) {
    case MessageKind::Create:
      state->window = message.window;
      state->startCursor = platform.CursorPosition();
      state->startTick = platform.TickCount();
      break;

    case MessageKind::Destroy:
      platform.PostQuit(0);
      break;

    case MessageKind::SetCursor:
      platform.SetCursorShape(g_runMode == FullScreen && !state->checkingPassword
                                  ? CursorShape::Hidden
                                  : CursorShape::Arrow);
      break;

    case MessageKind::KeyDown:
    case MessageKind::LeftButtonDown:
    case MessageKind::RightButtonDown:
    case MessageKind::MiddleButtonDown:
      if (Watching(*state)) RequestClose(state);
      break;

    case MessageKind::MouseMove:
      if (Watching(*state)) {
        // Measured from the start position, so that slow drifting adds up.
        const ScreenPoint at = platform.CursorPosition();
        if (Distance(at.x, state->startCursor.x) > state->mouseThreshold ||
            Distance(at.y, state->startCursor.y) > state->mouseThreshold) {
          RequestClose(state);
        }
      }
      break;

    case MessageKind::Activate:
    case MessageKind::ActivateApp:
    case MessageKind::NcActivate:
      // The low word is 0 on deactivation. The mask drops the high word, where WM_ACTIVATE carries
      // the minimized state, so 0x00010000 still counts as a loss.
      if (Watching(*state) && (message.wParam & 0xFFFFu) == 0) RequestClose(state);
      break;

    case MessageKind::SysCommand:
      if (g_runMode == FullScreen &&
          (message.wParam == kScScreenSave || message.wParam == kScClose)) {
        // Returning here keeps the command from the default handling, which would carry it out.
        return 0;
      }
      break;

    case MessageKind::Close:
      if (g_runMode == FullScreen) {
        RunClosePath(*state, message.window);
        // Returns even when the close path declined, because the default handling of a close
        // destroys the window.
        return 0;
      }
      break;

    default:
      break;
  }
  return platform.DefaultHandling(message);
}

}  // namespace vorlash
