#include "host/kaleido_binding.h"

#include <new>

#include "effect/disc_effect.h"
#include "render/gl_headers.h"
#include "render/kaleido_renderer.h"

namespace vorlash {

namespace {

class KaleidoFrameRenderer : public FrameRenderer {
 public:
  KaleidoFrameRenderer(int32_t width, int32_t height)
      : renderer_(width, height, &CreateDiscEffect) {}
  bool RenderFrame(uint32_t frameFlags) override { return renderer_.RenderFrame(frameFlags); }
  int32_t PauseMs() const override { return renderer_.pauseMs; }
  // The viewport and projection of the renderer's set-up, for the new size;
  // the effect reads the size from the renderer each frame.
  void Resize(int32_t width, int32_t height) override {
    renderer_.viewportWidth = width;
    renderer_.viewportHeight = height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double aspect =
        height != 0 ? static_cast<double>(width) / static_cast<double>(height) : 1.0;
    gluPerspective(90.0, aspect, 1.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
  }

 private:
  KaleidoRenderer renderer_;
};

}  // namespace

FrameRenderer* CreateKaleidoFrameRenderer(int32_t width, int32_t height) {
  return new (std::nothrow) KaleidoFrameRenderer(width, height);
}

}  // namespace vorlash
