// The saver's own work per frame, for callgrind: the real renderer and disc
// effect in a headless OSMesa context, on a clock that steps 33 ms a frame.
// scripts/bench runs it under callgrind with collection switched on only
// inside the effect's Animate and the renderer's ComposeWedges; the stats
// are zeroed after the warm-up frames, so one-time costs (texture loading,
// the driver's first compilations) stay out, and so does the rasterization,
// which the driver does when the frame is flushed.
//
// Usage: vorlash-frame-work WIDTH HEIGHT WARM_FRAMES MEASURED_FRAMES [PIXELS_OUT]
// With PIXELS_OUT the last frame's RGBA pixels are written there, so that a
// change meant to be faster can be shown to draw exactly the same frames.
#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "effect/disc_effect.h"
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

}  // namespace

int main(int argc, char** argv) {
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

  auto renderer =
      std::make_unique<vorlash::KaleidoRenderer>(width, height, &vorlash::CreateDiscEffect);
  // 30 frames a second in whole milliseconds: 33, 33, 34.
  auto frame = [&](int i) {
    g_nowMs += (i % 3 == 2) ? 34 : 33;
    renderer->RenderFrame(vorlash::FrameFlagMirrors);
  };
  int i = 0;
  for (; i < warm; ++i) frame(i);
  CALLGRIND_ZERO_STATS;
  for (int n = 0; n < measured; ++n, ++i) frame(i);
  CALLGRIND_DUMP_STATS_AT("measured frames");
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
