// The kaleidoscope: projection, wedge geometries, frame composition, clock.
#pragma once

#include <cstdint>

#include "render/frame_clock.h"
#include "render/gl_buffers.h"
#include "render/mirror_config.h"
#include "render/saver_effect.h"

namespace vorlash {

constexpr uint32_t FrameFlagMirrors = 0x10000;
constexpr int kMirrorConfigCount = 8;

using EffectFactory = SaverEffect* (*)(KaleidoRenderer* renderer);

class KaleidoRenderer {
 public:
  // The GL context must be current.
  KaleidoRenderer(int32_t width, int32_t height, EffectFactory createEffect);
  ~KaleidoRenderer();
  KaleidoRenderer(const KaleidoRenderer&) = delete;
  KaleidoRenderer& operator=(const KaleidoRenderer&) = delete;

  bool RenderFrame(uint32_t frameFlags);
  // Viewport and projection for a surface of this size; the effect reads
  // the size from the renderer every frame.
  void SetViewport(int32_t width, int32_t height);
  void AdvanceFrame();
  void ComposeWedges(const MirrorConfig& geometry);
  void SelectMirrorConfig(int32_t index, bool animate);
  const MirrorConfig* ResolveGeometry();
  void StartClock();
  void UpdateClock();
  // Frames stopped for a while (nobody could see them): the next frame
  // starts a fresh rate measurement instead of counting the gap as a rate.
  void RestartRateMeasurement() { rateRestartPending = true; }

  MirrorConfig configs[kMirrorConfigCount];
  SaverEffect* effect = nullptr;
  int32_t viewportWidth = 0;
  int32_t viewportHeight = 0;
  MirrorConfig* currentConfig = nullptr;
  bool mirrors = false;
  bool firstFrameComposed = false;
  float framesPerSecond = 50.0f;
  float time = 0.0f;
  float lastRateTime = 0.0f;
  int32_t frameCount = 0;
  int32_t targetFramesPerSecond = 30;
  int32_t pauseMs = 41;
  bool rateRestartPending = false;
  // The one eased change between configurations, and the clock's start.
  MirrorTransition mirrorTransition = {};
  FrameClock clock = {false, 0, 0};
  // Buffer objects where the context has them (set by whoever made the
  // context); empty means OpenGL 1.1's client arrays.
  GlBufferApi buffers;
};

// The effect that overrides nothing: frames are only cleared.
SaverEffect* CreateEmptyEffect(KaleidoRenderer* renderer);

}  // namespace vorlash
