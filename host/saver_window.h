#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vorlash {

// What the frame loop needs of the renderer. The real one wraps the
// kaleidoscope; the host's tests use a recording one.
class FrameRenderer {
 public:
  virtual ~FrameRenderer() = default;
  virtual bool RenderFrame(uint32_t frameFlags) = 0;
  virtual int32_t PauseMs() const = 0;
};

// Called with the GL context current; may answer null.
using RendererFactory = FrameRenderer* (*)(int32_t width, int32_t height);

extern const char kRegisterClassFailed[];
extern const char kChoosePixelFormatFailed[];
extern const char kSetPixelFormatFailed[];
extern const char kErrorCaption[];

// Window, context, renderer and the message-first frame loop, then take-down.
void RunSaverWindow(Platform& platform, WindowHandle windowArgument, int showCommand,
                    RendererFactory createRenderer);

// Until the quit message: every pending message first, then one frame.
void RunFrameLoop(Platform& platform, DeviceContext dc, FrameRenderer& renderer);

}  // namespace vorlash
