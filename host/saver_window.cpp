#include "host/saver_window.h"

#include "host/run_mode.h"
#include "host/saver_state.h"
#include "host/window_proc.h"

namespace vorlash {

const char kRegisterClassFailed[] = "RegisterClass() failed:  Cannot register window class.";
const char kChoosePixelFormatFailed[] =
    "ChoosePixelFormat() failed:  Cannot find a suitable pixel format.";
const char kSetPixelFormatFailed[] = "SetPixelFormat() failed:  Cannot set format specified.";
const char kErrorCaption[] = "Error";

namespace {
constexpr uint32_t kFrameFlagMirrors = 0x10000;
}

void RunFrameLoop(Platform& platform, DeviceContext dc, FrameRenderer& renderer) {
  for (;;) {
    Message message{};
    if (platform.PeekNextMessage(&message)) {
      if (message.kind == MessageKind::Quit) return;
      platform.TranslateKeys(message);
      platform.DispatchToWindow(message);
      continue;
    }
    // Read afresh every frame.
    const uint32_t flags = (g_saverState && g_saverState->useMirrors) ? kFrameFlagMirrors : 0;
    if (renderer.RenderFrame(flags)) platform.SwapFrameBuffers(dc);
    const int32_t pause = renderer.PauseMs();
    platform.SleepMs(pause > 0 ? static_cast<uint32_t>(pause) : 0);
  }
}

void RunSaverWindow(Platform& platform, WindowHandle windowArgument, int showCommand,
                    RendererFactory createRenderer) {
  if (!platform.RegisterSaverClass(&SaverWindowProc)) {
    platform.ShowErrorBox(kRegisterClassFailed, kErrorCaption);
    return;
  }

  const bool fullScreen = g_runMode == FullScreen;
  SaverWindowSpec spec{};
  if (fullScreen) {
    spec.child = false;
    spec.parent = kNoWindow;
    platform.PrimaryScreenSize(&spec.width, &spec.height);
  } else {
    // The parent's outer rectangle, borders included; no parent, no window.
    WindowRect rect{0, 0, 0, 0};
    if (windowArgument != kNoWindow) platform.QueryWindowRect(windowArgument, &rect);
    spec.child = true;
    spec.parent = windowArgument;
    spec.width = rect.right - rect.left;
    spec.height = rect.bottom - rect.top;
  }
  spec.x = 0;
  spec.y = 0;

  const WindowHandle window = platform.CreateSaverWindow(spec);
  if (window == kNoWindow) return;

  if (fullScreen) platform.SetScreenSaverRunning(true);

  DeviceContext dc = platform.AcquireDeviceContext(window);
  const PixelFormatRequest request;
  const int format = platform.ChooseFormat(dc, request);
  if (format == 0) {
    platform.ShowErrorBox(kChoosePixelFormatFailed, kErrorCaption);
    if (fullScreen) platform.SetScreenSaverRunning(false);
    return;
  }
  if (!platform.ApplyFormat(dc, format, request)) {
    platform.ShowErrorBox(kSetPixelFormatFailed, kErrorCaption);
    if (fullScreen) platform.SetScreenSaverRunning(false);
    return;
  }

  GlContext context = platform.CreateGlContext(dc);
  platform.MakeGlCurrent(dc, context);

  FrameRenderer* renderer = createRenderer ? createRenderer(spec.width, spec.height) : nullptr;

  platform.ShowSaverWindow(window, showCommand);

  if (renderer) {
    RunFrameLoop(platform, dc, *renderer);
  } else {
    // Nothing to draw with: close instead of looping without frames.
    platform.DestroySaverWindow(window);
  }

  delete renderer;
  platform.MakeGlCurrent(nullptr, nullptr);
  platform.ReleaseDeviceContext(window, dc);
  platform.DeleteGlContext(context);
  if (fullScreen) platform.SetScreenSaverRunning(false);
}

}  // namespace vorlash
