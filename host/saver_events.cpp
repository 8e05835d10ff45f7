// The saver's rules for what reaches its surface: in full screen, any key
// that is not a system key, any button, a move beyond the threshold or the
// loss of activation asks to close; closing may first ask for the password.
#include <cstdint>

#include "host/saver_window.h"

namespace vorlash {

namespace {

int64_t Distance(int32_t a, int32_t b) {
  const int64_t d = static_cast<int64_t>(a) - static_cast<int64_t>(b);
  return d < 0 ? -d : d;
}

}  // namespace

bool SaverWindow::Watching() const { return fullScreen_ && !state_.checkingPassword; }

bool SaverWindow::HandleEvent(const Event& event) {
  switch (event.kind) {
    case EventKind::KeyPressed:
      // Alt combinations and F10 are the system's, not the user's wish to stop.
      if (!event.systemKey && Watching()) RequestClose();
      break;

    case EventKind::ButtonPressed:
    case EventKind::ActivationLost:
      if (Watching()) RequestClose();
      break;

    case EventKind::PointerMoved:
      if (Watching()) {
        // Measured from the start position, so that slow drifting adds up.
        const ScreenPoint at = platform_.CursorPosition();
        if (Distance(at.x, state_.startCursor.x) > state_.mouseThreshold ||
            Distance(at.y, state_.startCursor.y) > state_.mouseThreshold) {
          RequestClose();
        }
      }
      break;

    case EventKind::CloseRequested:
      if (!fullScreen_) {
        Close();
      } else if (!event.systemCommand) {
        // Only a close the saver asked for itself runs the close path; the
        // system's close and screen-save commands are refused.
        RunClosePath();
      }
      break;

    case EventKind::SurfaceGone:
      open_ = false;
      break;

    case EventKind::SurfaceResized:  // the frame loop tells the renderer
      break;

    case EventKind::VisibilityChanged:
      visible_ = event.visible;
      break;

    case EventKind::Quit:
      return false;
  }
  return open_;
}

void SaverWindow::RequestClose() {
  state_.closeRequested = 1;
  // As a posted close message: it runs once the events that came with this
  // one are handled, so that input arriving together asks only once.
  closePosted_ = true;
}

bool SaverWindow::RunPostedClose() {
  if (closePosted_) RunClosePath();
  return open_;
}

void SaverWindow::RunClosePath() {
  if (!state_.closeRequested || state_.checkingPassword) return;
  // This run answers every close posted so far; those posted before a
  // prompt would reach the window while it is up, and be ignored there.
  closePosted_ = false;

  // Unsigned, so that a wrap of the tick counter in between does no harm;
  // the delay in 64 bits, so that no delay wraps to a short one.
  const uint32_t elapsed = platform_.TickCount() - state_.startTick;
  if (elapsed <= static_cast<uint64_t>(state_.passwordDelay) * 1000u) {
    Close();
    return;
  }
  PasswordCheck* check = platform_.PasswordCheckOrNull();
  if (check == nullptr) {
    Close();
    return;
  }

  BeginPasswordCheck();
  const bool mayClose = check->Verify();
  EndPasswordCheck();
  if (mayClose) Close();
}

void SaverWindow::BeginPasswordCheck() {
  state_.checkingPassword = 1;
  UpdateCursor();
}

void SaverWindow::EndPasswordCheck() {
  state_.checkingPassword = 0;
  UpdateCursor();
  state_.startCursor = platform_.CursorPosition();
}

void SaverWindow::Close() {
  if (!open_) return;
  open_ = false;
  platform_.DestroySurface();
}

void SaverWindow::UpdateCursor() { platform_.ShowCursor(!Watching()); }

}  // namespace vorlash
