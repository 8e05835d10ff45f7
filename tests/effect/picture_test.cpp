// A few real frames with the real images: the picture has content, the
// discs and both cloud layers show, and the logo strip lights its corner.
// Each part is found by drawing the same frame again with that part's mask
// swapped for a clear one: only the part's own pixels may change.
#include <algorithm>
#include <set>
#include <vector>

#include "render/gl_headers.h"
#include "resources/embedded_resources.h"
#include "tests/effect/effect_fixture.h"
#include "textures/resource_lookup.h"

namespace vorlash::testing {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Pixel rectangle, bottom-left origin, ends excluded.
struct Rect {
  int x0, y0, x1, y1;
};

class PictureTest : public EffectTest {
 protected:
  void SetUp() override {
    context = std::make_unique<GlTestContext>(kWidth, kHeight);
    ASSERT_TRUE(context->ok());
    SetResourceLookup(&FindEmbeddedResource);
    Rebuild(1000, kWidth, kHeight);
    ASSERT_NE(effect->textures->discs.textureName, 0u);
    ASSERT_NE(effect->textures->clouds.textureName, 0u);
    ASSERT_NE(effect->textures->logo.textureName, 0u);

    glGenTextures(1, &clearMask_);
    glBindTexture(GL_TEXTURE_2D, clearMask_);
    const unsigned char transparent = 0;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 1, 1, 0, GL_ALPHA, GL_UNSIGNED_BYTE, &transparent);
  }

  void Frame(int64_t ms) {
    g_testCounterMs = ms;
    EXPECT_TRUE(renderer->RenderFrame(FrameFlagMirrors));
    glFinish();
  }

  // The frame at the same time once more, with one mask made clear. The time
  // stands still, so no sprite wraps and nothing else differs.
  void FrameWithout(MaskTexture& mask) {
    const uint32_t name = mask.textureName;
    mask.textureName = clearMask_;
    Frame(g_testCounterMs);
    mask.textureName = name;
  }

  int Luma(int x, int y) const {
    const uint32_t p = context->PixelAt(x, y);
    return static_cast<int>(((p >> 24) & 0xff) + ((p >> 16) & 0xff) + ((p >> 8) & 0xff)) / 3;
  }

  std::vector<int> Lumas(const Rect& r) const {
    std::vector<int> out;
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) out.push_back(Luma(x, y));
    return out;
  }

  static int CountGains(const std::vector<int>& with, const std::vector<int>& without, int least) {
    int n = 0;
    for (size_t i = 0; i < with.size(); ++i) n += with[i] - without[i] >= least;
    return n;
  }

  GLuint clearMask_ = 0;
};

constexpr Rect kCentre{150, 100, 250, 200};
// The lettering at (5, -5) in the plane z = 0, where 300 pixels span 11
// units: columns 292 to 390, rows 11 to 16 from the bottom.
constexpr Rect kLogoStrip{300, 12, 380, 16};
constexpr Rect kAboveLogo{300, 24, 380, 40};

TEST_F(PictureTest, FramesShowContentDiscsAndLogo) {
  EXPECT_FLOAT_EQ(effect->sprites[0].cellWidth, 0.125f);
  EXPECT_FLOAT_EQ(effect->sprites[0].cellHeight, 1.0f);

  int64_t ms = 0;
  for (int i = 0; i < 6; ++i) Frame(ms += 700);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  std::set<uint32_t> colours;
  int darkest = 255, lightest = 0;
  for (int y = 0; y < kHeight; y += 2) {
    for (int x = 0; x < kWidth; x += 2) {
      colours.insert(context->PixelAt(x, y) >> 8);
      darkest = std::min(darkest, Luma(x, y));
      lightest = std::max(lightest, Luma(x, y));
    }
  }
  EXPECT_GT(colours.size(), 200u);
  EXPECT_GT(lightest - darkest, 100);

  const std::vector<int> strip = Lumas(kLogoStrip);
  const std::vector<int> above = Lumas(kAboveLogo);
  const std::vector<int> centre = Lumas(kCentre);
  EXPECT_GT(*std::min_element(strip.begin(), strip.end()), 20);

  FrameWithout(effect->textures->logo);
  const std::vector<int> stripWithout = Lumas(kLogoStrip);
  // White letters at 0.3 alpha: lighter where they are, never darker.
  EXPECT_GT(CountGains(strip, stripWithout, 3), static_cast<int>(strip.size()) / 5);
  EXPECT_EQ(CountGains(stripWithout, strip, 1), 0);
  EXPECT_EQ(above, Lumas(kAboveLogo));

  FrameWithout(effect->textures->discs);
  const std::vector<int> centreWithout = Lumas(kCentre);
  EXPECT_GT(CountGains(centre, centreWithout, 3), static_cast<int>(centre.size()) / 10);
  EXPECT_EQ(strip, Lumas(kLogoStrip));
}

TEST_F(PictureTest, CloudLayersTakeTurns) {
  // Clouds opaque on the texture's left half only: the side of the screen
  // that lights up tells which window, and so which layer, is showing.
  GLuint halves = 0;
  glGenTextures(1, &halves);
  glBindTexture(GL_TEXTURE_2D, halves);
  const unsigned char texels[4] = {255, 0, 0, 0};  // rows padded to four bytes
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 2, 1, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels);
  effect->textures->clouds.textureName = halves;

  constexpr Rect kLeftCorner{0, 240, 60, 300};
  constexpr Rect kRightCorner{340, 240, 400, 300};
  struct Case {
    int64_t ms;
    const char* showing;
    Rect lit, unlit;
  } cases[] = {
      // Layer 1 opaque at phase 0.5, its window centred on 0.5: the left half.
      {2500, "layer 1", kLeftCorner, kRightCorner},
      // Layer 2 opaque, its window centred on the seam at 1.0: the right half.
      {5000, "layer 2", kRightCorner, kLeftCorner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.showing);
    Frame(c.ms);
    const std::vector<int> lit = Lumas(c.lit);
    const std::vector<int> unlit = Lumas(c.unlit);
    FrameWithout(effect->textures->clouds);
    EXPECT_GT(CountGains(lit, Lumas(c.lit), 10), static_cast<int>(lit.size()) * 9 / 10);
    EXPECT_EQ(unlit, Lumas(c.unlit));
  }
}

TEST_F(PictureTest, GradientTurnsCounterClockwise) {
  // Every mask clear: only the gradient is left, black at its top edge and
  // light grey-blue at its bottom, turning 8 degrees a second.
  effect->textures->discs.textureName = clearMask_;
  effect->textures->clouds.textureName = clearMask_;
  effect->textures->logo.textureName = clearMask_;
  auto mean = [this](const Rect& r) {
    const std::vector<int> v = Lumas(r);
    double sum = 0;
    for (int l : v) sum += l;
    return sum / static_cast<double>(v.size());
  };
  constexpr Rect kTop{0, 280, kWidth, kHeight}, kBottom{0, 0, kWidth, 20};
  constexpr Rect kLeft{0, 0, 20, kHeight}, kRight{380, 0, kWidth, kHeight};
  struct Case {
    int64_t ms;
    Rect dark, light;
  } cases[] = {
      {1, kTop, kBottom},
      {11250, kLeft, kRight},   // a quarter turn: the black edge has gone left
      {22500, kBottom, kTop},   // half a turn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    Frame(c.ms);
    EXPECT_LT(mean(c.dark) + 40.0, mean(c.light));
  }
  // After half a turn the light edge is at the top: blue-tinged, not grey.
  const uint32_t p = context->PixelAt(kWidth / 2, kHeight - 5);
  EXPECT_GT(p >> 8 & 0xff, p >> 24 & 0xff);
}

}  // namespace
}  // namespace vorlash::testing
