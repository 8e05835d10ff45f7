#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/support/gl_test_context.h"
#include "textures/mask_texture.h"

#include <GL/gl.h>

namespace vorlash {
namespace {

// A decoded record as the loader leaves it: malloc'd samples, top row first.
MaskTexture MakeRecord(int bitsPerPixel, uint32_t width, uint32_t height,
                       const std::function<uint8_t(uint32_t x, uint32_t y, int c)>& sample) {
  const int components = bitsPerPixel / 8;
  MaskTexture texture = {};
  texture.pixels = static_cast<unsigned char*>(
      std::malloc(static_cast<size_t>(width) * height * components));
  size_t i = 0;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) texture.pixels[i++] = sample(x, y, c);
  texture.bitsPerPixel = bitsPerPixel;
  texture.width = width;
  texture.height = height;
  return texture;
}

// Left half white, right half black.
uint8_t HalfWhite(uint32_t x, uint32_t, int) { return x < 8 ? 255 : 0; }

GLint LevelParameter(int level, GLenum name) {
  GLint value = -1;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
  return value;
}

std::vector<uint8_t> ReadAlphaLevel(int level) {
  std::vector<uint8_t> texels(static_cast<size_t>(LevelParameter(level, GL_TEXTURE_WIDTH)) *
                              LevelParameter(level, GL_TEXTURE_HEIGHT));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, level, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
  return texels;
}

// Draws the bound texture over the region [x0, x1] x [y0, y1] of clip space,
// with s running from 0 to sMax.
void DrawTexturedQuad(float x0, float y0, float x1, float y1, float sMax) {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(x0, y1);
  glTexCoord2f(sMax, 0);
  glVertex2f(x1, y1);
  glTexCoord2f(sMax, 1);
  glVertex2f(x1, y0);
  glTexCoord2f(0, 1);
  glVertex2f(x0, y0);
  glEnd();
  glFinish();
}

uint32_t Rgb(uint32_t rgba) { return rgba >> 8; }

class MaskUploadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(context_.ok()); }
  testing::GlTestContext context_{16, 16};
};

TEST_F(MaskUploadTest, FormatFollowsBitsPerPixel) {
  struct Case {
    int bitsPerPixel;
    GLint format;
  };
  for (const Case& c : {Case{8, GL_ALPHA}, Case{24, GL_RGB}, Case{32, GL_ALPHA}, Case{16, GL_ALPHA}}) {
    SCOPED_TRACE(c.bitsPerPixel);
    MaskTexture texture = MakeRecord(c.bitsPerPixel, 8, 4, [](uint32_t, uint32_t, int) { return 200; });
    ASSERT_TRUE(UploadMaskTexture(&texture));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(texture.pixels, nullptr);
    EXPECT_EQ(texture.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(texture.width, 8u);
    EXPECT_EQ(texture.height, 4u);
    for (int level = 0; level < 4; ++level)
      EXPECT_EQ(LevelParameter(level, GL_TEXTURE_INTERNAL_FORMAT), c.format) << level;
  }
}

TEST_F(MaskUploadTest, LeavesRepeatingTrilinearTextureBound) {
  GLuint other = 0;
  glGenTextures(1, &other);
  glBindTexture(GL_TEXTURE_2D, other);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

  MaskTexture texture = MakeRecord(8, 16, 4, HalfWhite);
  ASSERT_TRUE(UploadMaskTexture(&texture));
  ASSERT_NE(texture.textureName, 0u);
  EXPECT_NE(texture.textureName, other);

  GLint value = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  EXPECT_EQ(static_cast<GLuint>(value), texture.textureName);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
  EXPECT_EQ(value, GL_REPEAT);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
  EXPECT_EQ(value, GL_REPEAT);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
  EXPECT_EQ(value, GL_LINEAR_MIPMAP_LINEAR);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
  EXPECT_EQ(value, GL_LINEAR);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
  EXPECT_EQ(value, GL_MODULATE);

  // Each upload makes a texture of its own.
  MaskTexture second = MakeRecord(8, 16, 4, HalfWhite);
  ASSERT_TRUE(UploadMaskTexture(&second));
  EXPECT_NE(second.textureName, texture.textureName);
}

TEST_F(MaskUploadTest, AlphaMipChainReachesOneByOneKeepingTheMask) {
  MaskTexture texture = MakeRecord(8, 16, 4, HalfWhite);
  ASSERT_TRUE(UploadMaskTexture(&texture));

  for (int level = 0; level <= 4; ++level) {
    SCOPED_TRACE(level);
    const GLint width = 16 >> level;
    const GLint height = level < 2 ? 4 >> level : 1;
    EXPECT_EQ(LevelParameter(level, GL_TEXTURE_WIDTH), width);
    EXPECT_EQ(LevelParameter(level, GL_TEXTURE_HEIGHT), height);
    EXPECT_EQ(LevelParameter(level, GL_TEXTURE_INTERNAL_FORMAT), GL_ALPHA);
    EXPECT_GT(LevelParameter(level, GL_TEXTURE_ALPHA_SIZE), 0);
    EXPECT_EQ(LevelParameter(level, GL_TEXTURE_RED_SIZE), 0);
    const std::vector<uint8_t> texels = ReadAlphaLevel(level);
    for (GLint y = 0; y < height; ++y)
      for (GLint x = 0; x < width; ++x) {
        const int expected = width == 1 ? 128 : x < width / 2 ? 255 : 0;
        EXPECT_NEAR(texels[y * width + x], expected, 1) << x << "," << y;
      }
  }
  EXPECT_EQ(LevelParameter(5, GL_TEXTURE_WIDTH), 0);
}

// Rows (of the image or of a smaller level) that are not a multiple of four
// bytes long must be read exactly: every level is checked to be the box
// filter of the one above, which a wrong row stride breaks, and under
// AddressSanitizer (scripts/test-sanitize runs this test) a read past the
// decoded buffer fails too. The unpack alignment is left as it was.
TEST_F(MaskUploadTest, UnalignedRowsAndLevelsUploadExactly) {
  const std::pair<uint32_t, uint32_t> sizes[] = {{13, 5}, {4, 16}, {17, 4}, {2, 9}, {3, 3},
                                                  {1, 6}, {6, 1}};
  // Whatever alignment the caller had is put back.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  for (const auto& [w, h] : sizes) {
    MaskTexture texture = MakeRecord(8, w, h, [](uint32_t x, uint32_t y, int) {
      return static_cast<uint8_t>(x * 16 + y * 7);
    });
    ASSERT_TRUE(UploadMaskTexture(&texture)) << w << "x" << h;
    // GLU stretches other sizes to powers of two; those keep their samples.
    const bool powerOfTwo = (w & (w - 1)) == 0 && (h & (h - 1)) == 0;
    if (powerOfTwo) {
      const std::vector<uint8_t> level0 = ReadAlphaLevel(0);
      ASSERT_EQ(level0.size(), static_cast<size_t>(w) * h);
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
          ASSERT_EQ(level0[y * w + x], static_cast<uint8_t>(x * 16 + y * 7)) << w << "x" << h;
    }
    int level = 0;
    while (LevelParameter(level + 1, GL_TEXTURE_WIDTH) > 0) {
      const GLint aw = LevelParameter(level, GL_TEXTURE_WIDTH);
      const GLint ah = LevelParameter(level, GL_TEXTURE_HEIGHT);
      const GLint bw = LevelParameter(level + 1, GL_TEXTURE_WIDTH);
      const GLint bh = LevelParameter(level + 1, GL_TEXTURE_HEIGHT);
      const std::vector<uint8_t> above = ReadAlphaLevel(level);
      const std::vector<uint8_t> below = ReadAlphaLevel(level + 1);
      for (GLint y = 0; y < bh; ++y)
        for (GLint x = 0; x < bw; ++x) {
          int sum = 0, n = 0;
          for (GLint yy = y * ah / bh; yy < (y + 1) * ah / bh; ++yy)
            for (GLint xx = x * aw / bw; xx < (x + 1) * aw / bw; ++xx, ++n) sum += above[yy * aw + xx];
          ASSERT_NEAR(below[y * bw + x], sum / n, 1)
              << w << "x" << h << " level " << level + 1 << " at " << x << "," << y;
        }
      ++level;
    }
    EXPECT_EQ(LevelParameter(level, GL_TEXTURE_WIDTH), 1) << w << "x" << h;
    EXPECT_EQ(LevelParameter(level, GL_TEXTURE_HEIGHT), 1) << w << "x" << h;
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// GL's largest side still loads; one texel more in either direction leaves
// the texture empty, as a failed load does, without a GL error.
TEST_F(MaskUploadTest, LargestSideLoadsAndOneMoreLeavesItEmpty) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  ASSERT_GT(maxSize, 0);
  const uint32_t largest = static_cast<uint32_t>(maxSize);
  struct Case {
    uint32_t width, height;
    bool loads;
  } cases[] = {{largest, 1, true}, {1, largest, true}, {largest + 1, 1, false}, {1, largest + 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    MaskTexture texture = MakeRecord(8, c.width, c.height, [](uint32_t, uint32_t, int) { return 90; });
    ASSERT_TRUE(UploadMaskTexture(&texture));
    EXPECT_EQ(texture.pixels, nullptr);
    EXPECT_NE(texture.textureName, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(LevelParameter(0, GL_TEXTURE_WIDTH), c.loads ? static_cast<GLint>(c.width) : 0);
    EXPECT_EQ(LevelParameter(0, GL_TEXTURE_HEIGHT), c.loads ? static_cast<GLint>(c.height) : 0);
  }
}

// Texture names come from GL one at a time: an upload takes exactly one.
TEST_F(MaskUploadTest, EachUploadTakesOneName) {
  MaskTexture texture = MakeRecord(8, 4, 4, HalfWhite);
  ASSERT_TRUE(UploadMaskTexture(&texture));
  GLuint next = 0;
  glGenTextures(1, &next);
  EXPECT_EQ(next, texture.textureName + 1) << "Mesa hands out names in order";
}

TEST_F(MaskUploadTest, WhiteIsOpaqueAndBlackTransparentUnderModulate) {
  MaskTexture texture = MakeRecord(8, 16, 4, HalfWhite);
  ASSERT_TRUE(UploadMaskTexture(&texture));

  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 0, 0, 1);

  // One texel a pixel: level 0.
  DrawTexturedQuad(-1, -1, 1, 1, 1);
  for (int x : {0, 3, 6}) EXPECT_EQ(Rgb(context_.PixelAt(x, 8)), 0xFF0000u) << x;
  for (int x : {9, 12, 15}) EXPECT_EQ(Rgb(context_.PixelAt(x, 8)), 0x0000FFu) << x;

  // The image twice across: minified, and the mask repeats past s = 1.
  glClear(GL_COLOR_BUFFER_BIT);
  DrawTexturedQuad(-1, -1, 1, 1, 2);
  for (int x : {1, 2, 9, 10}) EXPECT_EQ(Rgb(context_.PixelAt(x, 8)), 0xFF0000u) << x;
  for (int x : {5, 6, 13, 14}) EXPECT_EQ(Rgb(context_.PixelAt(x, 8)), 0x0000FFu) << x;
}

TEST_F(MaskUploadTest, RgbTextureMultipliesColourAndKeepsCurrentAlpha) {
  MaskTexture texture = MakeRecord(24, 16, 4, [](uint32_t x, uint32_t, int c) -> uint8_t {
    static const uint8_t left[3] = {255, 128, 0}, right[3] = {0, 255, 255};
    return x < 8 ? left[c] : right[c];
  });
  ASSERT_TRUE(UploadMaskTexture(&texture));
  EXPECT_EQ(LevelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);

  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 0.5f, 1, 0.5f);
  DrawTexturedQuad(-1, -1, 1, 1, 1);

  // Over black: texture x colour x alpha 0.5, so the texture gave alpha 1.
  auto expectPixel = [&](int x, int r, int g, int b) {
    const uint32_t p = context_.PixelAt(x, 8);
    EXPECT_NEAR(static_cast<int>(p >> 24), r, 2) << x;
    EXPECT_NEAR(static_cast<int>(p >> 16 & 0xFF), g, 2) << x;
    EXPECT_NEAR(static_cast<int>(p >> 8 & 0xFF), b, 2) << x;
  };
  expectPixel(3, 128, 32, 0);
  expectPixel(12, 0, 64, 128);
}

}  // namespace
}  // namespace vorlash
