// Whole frames of the real renderer, effect and images from a fixed seed and
// clock, compared with frames stored from an earlier build. Any change meant
// only to make drawing cheaper must leave these pictures as they were.
//
// VORLASH_UPDATE_REFERENCE_FRAMES=1 rewrites the stored frames instead of
// comparing. A failing frame is written next to the test binary as
// <name>-actual.pam and <name>-diff.pam (differences amplified) to look at.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "effect/disc_effect.h"
#include "render/frame_clock.h"
#include "render/gl_headers.h"
#include "render/kaleido_renderer.h"
#include "render/mirror_config.h"
#include "resources/embedded_resources.h"
#include "tests/frames/frame_compare.h"
#include "tests/support/gl_test_context.h"
#include "textures/resource_lookup.h"

#ifndef VORLASH_REFERENCE_FRAMES_DIR
#error "VORLASH_REFERENCE_FRAMES_DIR must name the stored frames' folder"
#endif

namespace vorlash::testing {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Seed 6 (the calendar's low byte): its drift asks for the 24-wedge
// configuration after 7.5 s, so one short run sees a transition.
constexpr int64_t kCalendarSeconds = 1700000000 + 6;
constexpr int64_t kStepMs = 100;

int64_t g_nowMs = 0;
int64_t MillisecondRate() { return 1000; }
int64_t Counter() { return g_nowMs; }
int64_t Calendar() { return kCalendarSeconds; }

std::string ReferencePath(const std::string& name) {
  return std::string(VORLASH_REFERENCE_FRAMES_DIR) + "/" + name + ".pam.gz";
}

// Both ways of feeding the sprites' vertex arrays: client memory (OpenGL
// 1.1) and a buffer object (1.5) must draw the same frames.
enum class VertexSource { ClientArrays, BufferObject };

class ReferenceFramesTest : public ::testing::TestWithParam<VertexSource> {
 protected:
  void SetUp() override {
    context_ = std::make_unique<GlTestContext>(kWidth, kHeight);
    ASSERT_TRUE(context_->ok());
    SetResourceLookup(&FindEmbeddedResource);
    SetPerformanceCounterSource({&MillisecondRate, &Counter});
    SetCalendarTimeSource(&Calendar);
    g_nowMs = 0;
    renderer_ = std::make_unique<KaleidoRenderer>(kWidth, kHeight, &CreateDiscEffect);
    if (GetParam() == VertexSource::BufferObject) {
      renderer_->buffers = LoadGlBufferApi(GlTestContext::Functions());
      ASSERT_TRUE(renderer_->buffers.Available()) << "the test context has OpenGL 1.5";
    }
    update_ = std::getenv("VORLASH_UPDATE_REFERENCE_FRAMES") != nullptr;
  }

  void TearDown() override {
    renderer_.reset();
    SetPerformanceCounterSource(SystemPerformanceCounter());
    SetCalendarTimeSource(nullptr);
    SetResourceLookup(nullptr);
  }

  void Frame(uint32_t flags) {
    ASSERT_TRUE(renderer_->RenderFrame(flags));
    glFinish();
  }

  // Mirrored frames every step up to the given time.
  void RunUntil(int64_t ms) {
    while (g_nowMs + kStepMs <= ms) {
      g_nowMs += kStepMs;
      Frame(FrameFlagMirrors);
    }
  }

  // Compares the frame just drawn with the stored one (or stores it).
  void Check(const std::string& name) {
    const Image actual = Image::FromBuffer(kWidth, kHeight, context_->buffer());
    const std::string path = ReferencePath(name);
    if (update_) {
      ASSERT_TRUE(WriteImage(path, actual, true)) << path;
      return;
    }
    Image expected;
    ASSERT_TRUE(ReadImage(path, &expected)) << "no stored frame " << path;
    const FrameDifference d = Compare(expected, actual);
    if (!d.Within(kBound)) {
      WriteImage(name + "-actual.pam", actual, false);
      WriteImage(name + "-diff.pam", DiffImage(expected, actual), false);
    }
    EXPECT_TRUE(d.Within(kBound)) << name << ": " << d.Describe();
  }

  // The sprites' corners are placed in single precision in a different order
  // from GL's own matrix products, which moves them by about 1e-6 units, far
  // below a pixel. That can still tip a blended 8-bit result across a
  // rounding step: one level, in a few pixels (up to 17 of 76,800 seen).
  // Anything more, or more widespread, is a changed picture.
  static constexpr FrameBound kBound{1, 48};

  std::unique_ptr<GlTestContext> context_;
  std::unique_ptr<KaleidoRenderer> renderer_;
  bool update_ = false;
};

TEST_P(ReferenceFramesTest, MatchStoredFramesWithAndWithoutMirrorsAndThroughATransition) {
  // The first frame: the depth test is still on for its backdrop.
  g_nowMs = 0;
  Frame(FrameFlagMirrors);
  Check("first-mirrored");

  // Redrawing at the same time changes no state, so a moment is seen both ways.
  RunUntil(5000);
  Check("at-5s-mirrored");
  Frame(0);
  Check("at-5s-plain");

  // Into the change to 24 wedges, part way through its two seconds (an odd
  // wedge count), then at rest with the new count.
  while (!renderer_->mirrorTransition.running && g_nowMs < 60000) {
    g_nowMs += kStepMs;
    Frame(FrameFlagMirrors);
  }
  ASSERT_TRUE(renderer_->mirrorTransition.running) << "this seed's drift should change the wedge count";
  const int64_t start = g_nowMs;
  RunUntil(start + 700);
  ASSERT_TRUE(renderer_->mirrorTransition.running);
  Check("transition-mirrored");
  Frame(0);
  Check("transition-plain");

  RunUntil(start + 2500);
  ASSERT_FALSE(renderer_->mirrorTransition.running);
  EXPECT_EQ(renderer_->currentConfig->wedgeCount, 24);
  Check("after-transition-mirrored");

  // Every sprite has been reborn at least once by now.
  RunUntil(41000);
  Check("at-41s-mirrored");
  Frame(0);
  Check("at-41s-plain");
}

// Drawing the sprites in batches must leave GL as drawing them one call at a
// time did: no client array left on, no buffer bound, and the last corner's
// values current.
TEST_P(ReferenceFramesTest, SpriteBatchesLeaveTheStateOfSingleCalls) {
  RunUntil(2000);
  // Values of a caller's own, which the batch must replace.
  glNormal3f(1.0f, 0.0f, 0.0f);
  glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
  glTexCoord2f(5.0f, 5.0f);
  RunUntil(2000 + kStepMs);
  const auto* effect = static_cast<const DiscEffect*>(renderer_->effect);
  const DiscSprite& last = effect->sprites[kDiscSpriteCount - 1];
  for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY,
                       GL_INDEX_ARRAY, GL_EDGE_FLAG_ARRAY}) {
    EXPECT_FALSE(glIsEnabled(array)) << std::hex << array;
  }
  GLfloat colour[4], coords[4], normal[3];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glGetFloatv(GL_CURRENT_TEXTURE_COORDS, coords);
  glGetFloatv(GL_CURRENT_NORMAL, normal);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(colour[i], last.color[i]) << i;
  EXPECT_EQ(coords[0], last.cellU);
  EXPECT_EQ(coords[1], last.cellV);
  EXPECT_EQ(normal[0], 0.0f);
  EXPECT_EQ(normal[1], 0.0f);
  EXPECT_EQ(normal[2], 1.0f);
  GLint bound = -1;
  glGetIntegerv(kGlArrayBufferBinding, &bound);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(VertexSources, ReferenceFramesTest,
                         ::testing::Values(VertexSource::ClientArrays, VertexSource::BufferObject),
                         [](const ::testing::TestParamInfo<VertexSource>& info) {
                           return info.param == VertexSource::ClientArrays ? "ClientArrays"
                                                                           : "BufferObject";
                         });

}  // namespace
}  // namespace vorlash::testing
