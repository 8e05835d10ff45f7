// The saver's own work per frame, for callgrind: the real renderer and disc
// effect in a headless OSMesa context, on a clock that steps 33 ms a frame.
// scripts/bench runs it under callgrind with collection switched on only
// inside the effect's Animate and the renderer's ComposeWedges; the stats
// are zeroed after the warm-up frames, so one-time costs (texture loading,
// the driver's first compilations) stay out, and so does the rasterization,
// which the driver does when the frame is flushed.
//
// Usage: vorlash-frame-work WIDTH HEIGHT WARM_FRAMES MEASURED_FRAMES [PIXELS_OUT]
//        vorlash-frame-work --layers WIDTH HEIGHT WARM_FRAMES MEASURED_FRAMES
// With PIXELS_OUT the last frame's RGBA pixels are written there, so that a
// change meant to be faster can be shown to draw exactly the same frames.
//
// --layers draws the same frames with a glFinish after each layer of the
// picture and prints, per layer, the milliseconds per frame of the main
// thread's CPU, of the whole process's CPU (the rasterizer threads
// included) and of the wall clock. The finishes cost a little of their own;
// the split, not the sum, is the point.
#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "effect/disc_effect.h"
#include "render/gl_buffers.h"
#include "render/gl_headers.h"
#include "render/frame_clock.h"
#include "render/kaleido_renderer.h"
#include "resources/embedded_resources.h"
#include "tests/support/gl_test_context.h"
#include "textures/resource_lookup.h"

namespace {

int64_t g_nowMs = 0;
int64_t MillisecondRate() { return 1000; }
int64_t Counter() { return g_nowMs; }
int64_t FixedCalendar() { return 1700000000; }

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The layers of one frame, in drawing order.
enum Layer { kFrameStart, kGradient, kClouds, kLogo, kSprites, kFrameEnd, kLayerCount };
const char* const kLayerNames[kLayerCount] = {
    "clear, camera, animate", "gradient", "clouds (two layers)", "logo", "sprites (every wedge)",
    "flush"};

struct LayerClock {
  double thread[kLayerCount] = {};
  double process[kLayerCount] = {};
  double wall[kLayerCount] = {};
  double lastThread = 0, lastProcess = 0, lastWall = 0;
  bool on = false;

  void Restart() {
    glFinish();
    lastThread = Seconds(CLOCK_THREAD_CPUTIME_ID);
    lastProcess = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    lastWall = Seconds(CLOCK_MONOTONIC);
  }
  // Charges everything since the last mark, rasterization included, to the layer.
  void Charge(Layer layer) {
    glFinish();
    const double t = Seconds(CLOCK_THREAD_CPUTIME_ID);
    const double p = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double w = Seconds(CLOCK_MONOTONIC);
    if (on) {
      thread[layer] += t - lastThread;
      process[layer] += p - lastProcess;
      wall[layer] += w - lastWall;
    }
    lastThread = t;
    lastProcess = p;
    lastWall = w;
  }
};

LayerClock g_layers;

// The disc effect with a mark between its layers; the GL calls and their
// order are those of the effect itself.
class LayeredDiscEffect : public vorlash::DiscEffect {
 public:
  using DiscEffect::DiscEffect;

  void BeginScene() override {
    g_layers.Charge(kFrameStart);
    const float t = renderer->time;
    // The one upload of the frame's corners is counted with the gradient.
    BindFrameCorners(t);
    DrawBackdropGradient(t);
    g_layers.Charge(kGradient);
    BeginBackdropMasks();
    DrawBackdropClouds(t);
    g_layers.Charge(kClouds);
    DrawBackdropLogo();
    g_layers.Charge(kLogo);
    BeginWedgeState(t);
  }
  void EndScene() override {
    g_layers.Charge(kSprites);
    DiscEffect::EndScene();
  }
};

vorlash::SaverEffect* CreateLayeredDiscEffect(vorlash::KaleidoRenderer* renderer) {
  return new LayeredDiscEffect(renderer);
}

}  // namespace

int main(int argc, char** argv) {
  const bool layers = argc > 1 && std::strcmp(argv[1], "--layers") == 0;
  if (layers) {
    --argc;
    ++argv;
  }
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT WARM_FRAMES MEASURED_FRAMES [PIXELS_OUT]\n",
                 argv[0]);
    return 2;
  }
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  const int warm = std::atoi(argv[3]);
  const int measured = std::atoi(argv[4]);
  if (width <= 0 || height <= 0 || warm < 0 || measured <= 0) return 2;

  vorlash::testing::GlTestContext context(width, height);
  if (!context.ok()) {
    std::fprintf(stderr, "no OSMesa context\n");
    return 1;
  }
  vorlash::SetResourceLookup(&vorlash::FindEmbeddedResource);
  vorlash::SetPerformanceCounterSource({&MillisecondRate, &Counter});
  vorlash::SetCalendarTimeSource(&FixedCalendar);

  auto renderer = std::make_unique<vorlash::KaleidoRenderer>(
      width, height, layers ? &CreateLayeredDiscEffect : &vorlash::CreateDiscEffect);
  // Buffer objects where the context has them, as the saver takes them.
  renderer->buffers = vorlash::LoadGlBufferApi(vorlash::testing::GlTestContext::Functions());
  // 30 frames a second in whole milliseconds: 33, 33, 34.
  auto frame = [&](int i) {
    g_nowMs += (i % 3 == 2) ? 34 : 33;
    if (layers) g_layers.Restart();
    renderer->RenderFrame(vorlash::FrameFlagMirrors);
    if (layers) g_layers.Charge(kFrameEnd);
  };
  int i = 0;
  for (; i < warm; ++i) frame(i);
  CALLGRIND_ZERO_STATS;
  g_layers.on = layers;
  for (int n = 0; n < measured; ++n, ++i) frame(i);
  CALLGRIND_DUMP_STATS_AT("measured frames");
  if (layers) {
    for (int l = 0; l < kLayerCount; ++l) {
      std::printf("layer\t%s\t%.3f\t%.3f\t%.3f\n", kLayerNames[l],
                  g_layers.thread[l] * 1000.0 / measured, g_layers.process[l] * 1000.0 / measured,
                  g_layers.wall[l] * 1000.0 / measured);
    }
  }
  std::printf("frames %d wedges %d\n", measured, renderer->currentConfig->wedgeCount);
  if (argc == 6) {
    FILE* out = std::fopen(argv[5], "wb");
    if (out == nullptr) return 1;
    const auto& pixels = context.buffer();
    const bool written = std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    if (std::fclose(out) != 0 || !written) return 1;
  }
  return 0;
}
