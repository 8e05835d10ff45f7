#include "host/saver_window.h"

namespace vorlash {

const char kRegisterClassFailed[] = "RegisterClass() failed:  Cannot register window class.";
const char kChoosePixelFormatFailed[] =
    "ChoosePixelFormat() failed:  Cannot find a suitable pixel format.";
const char kSetPixelFormatFailed[] = "SetPixelFormat() failed:  Cannot set format specified.";
const char kErrorCaption[] = "Error";

namespace {
constexpr uint32_t kFrameFlagMirrors = 0x10000;
// How often a surface nobody can see looks for events: a frame at the
// target rate.
constexpr uint32_t kHiddenPollMs = 33;
}

SaverWindow::SaverWindow(Platform& platform, SaverState& state, RunMode mode)
    : platform_(platform), state_(state), fullScreen_(mode == FullScreen) {}

void SaverWindow::RunFrameLoop(FrameRenderer& renderer) {
  for (;;) {
    if (const std::optional<Event> event = platform_.PollEvent()) {
      if (event->kind == EventKind::SurfaceResized) {
        const SurfaceSize size = platform_.Size();
        renderer.Resize(size.width, size.height);
      }
      if (event->kind == EventKind::VisibilityChanged && event->visible && !visible_) {
        renderer.Resumed();
      }
      if (!HandleEvent(*event)) return;
      continue;
    }
    if (closePosted_) {
      if (!RunPostedClose()) return;
      continue;
    }
    if (visible_) {
      // Read afresh every frame.
      const uint32_t flags = state_.useMirrors ? kFrameFlagMirrors : 0;
      if (renderer.RenderFrame(flags)) platform_.Swap();
    }
    const int32_t pause = renderer.PauseMs();
    uint32_t sleepMs = pause > 0 ? static_cast<uint32_t>(pause) : 0;
    // Nobody can see a frame, so none is drawn; the events are looked at
    // again no later than a frame at the target rate would come.
    if (!visible_ && sleepMs < kHiddenPollMs) sleepMs = kHiddenPollMs;
    platform_.SleepMs(sleepMs);
  }
}

bool SaverWindow::Open(NativeWindow parent) {
  const SurfaceSetup setup = platform_.CreateSurface(
      fullScreen_ ? SurfaceKind::FullScreen : SurfaceKind::Preview, parent);
  if (setup == SurfaceSetup::ClassRefused) {
    platform_.ShowErrorBox(kRegisterClassFailed, kErrorCaption);
    return false;
  }
  if (setup != SurfaceSetup::Created) return false;
  open_ = true;
  // Where the user starts from, for the mouse threshold and the delay.
  state_.startCursor = platform_.CursorPosition();
  state_.startTick = platform_.TickCount();
  UpdateCursor();

  // Undone at the end of Run, or below when the GL set-up fails and Run returns early.
  if (fullScreen_) platform_.SetScreenSaverRunning(true);

  const char* message = nullptr;
  switch (platform_.CreateGl()) {
    case GlSetup::Ready:
    case GlSetup::NoContext:  // runs on, drawing nothing, as it always has
      return true;
    case GlSetup::NoPixelFormat:
      message = kChoosePixelFormatFailed;
      break;
    case GlSetup::PixelFormatRefused:
      message = kSetPixelFormatFailed;
      break;
    case GlSetup::Failed:  // told by the platform already
      break;
  }
  if (message) platform_.ShowErrorBox(message, kErrorCaption);
  if (fullScreen_) platform_.SetScreenSaverRunning(false);
  return false;
}

void SaverWindow::Run(NativeWindow parent, RendererFactory createRenderer) {
  if (!Open(parent)) return;

  const SurfaceSize size = platform_.Size();
  FrameRenderer* renderer =
      createRenderer ? createRenderer(size.width, size.height, platform_.GlFunctions()) : nullptr;

  platform_.ShowSurface();

  if (renderer) {
    RunFrameLoop(*renderer);
  } else {
    // Nothing to draw with: close instead of looping without frames.
    Close();
  }

  // Deleted before ReleaseGl, so that the renderer's destructor still runs while the context
  // exists; deleting null does nothing.
  delete renderer;
  platform_.ReleaseGl();
  // Needed when the loop ended on Quit, which leaves the surface up; after Close it is a harmless
  // repeat.
  platform_.DestroySurface();
  if (fullScreen_) platform_.SetScreenSaverRunning(false);
}

}  // namespace vorlash
