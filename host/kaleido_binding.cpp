#include "host/kaleido_binding.h"

#include <new>

#include "effect/disc_effect.h"
#include "render/kaleido_renderer.h"

namespace vorlash {

namespace {

class KaleidoFrameRenderer : public FrameRenderer {
 public:
  KaleidoFrameRenderer(int32_t width, int32_t height, GlFunctionLookup glFunctions,
                       int32_t targetFramesPerSecond)
      : renderer_(width, height, &CreateDiscEffect) {
    renderer_.buffers = LoadGlBufferApi(glFunctions);
    if (targetFramesPerSecond > 0) renderer_.targetFramesPerSecond = targetFramesPerSecond;
  }
  bool RenderFrame(uint32_t frameFlags) override { return renderer_.RenderFrame(frameFlags); }
  int32_t PauseMs() const override { return renderer_.pauseMs; }
  void Resize(int32_t width, int32_t height) override { renderer_.SetViewport(width, height); }
  void Resumed() override { renderer_.RestartRateMeasurement(); }

 private:
  KaleidoRenderer renderer_;
};

}  // namespace

FrameRenderer* CreateKaleidoFrameRenderer(int32_t width, int32_t height,
                                          GlFunctionLookup glFunctions) {
  return CreatePacedKaleidoFrameRenderer(width, height, glFunctions, 0);
}

FrameRenderer* CreatePacedKaleidoFrameRenderer(int32_t width, int32_t height,
                                               GlFunctionLookup glFunctions,
                                               int32_t targetFramesPerSecond) {
  return new (std::nothrow)
      KaleidoFrameRenderer(width, height, glFunctions, targetFramesPerSecond);
}

}  // namespace vorlash
