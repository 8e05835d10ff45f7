// Image sizes from a header are checked before anything is allocated: a
// crafted header whose byte count passes 4 GiB would wrap around on a 32-bit
// build and the decoder would write past a small buffer. Needs no GL: the
// image is refused before the upload.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "tests/textures/jpeg_fixtures.h"
#include "textures/image_size.h"
#include "textures/mask_texture.h"

namespace vorlash {
namespace {

TEST(CheckedImageBytes, RefusesWhatDoesNotFitAndCountsWhatDoes) {
  struct Case {
    uint32_t width, height, components;
    bool fits;
    size_t row, total;
  };
  const Case cases[] = {
      {512, 64, 1, true, 512, 32768},
      {13, 5, 3, true, 39, 195},
      {0, 64, 1, false, 0, 0},
      {64, 0, 1, false, 0, 0},
      {64, 64, 0, false, 0, 0},
      // Rows and images of 2^31 bytes and more: beyond what GL counts.
      {65500, 32785, 1, true, 65500, 2147417500},  // image plus its slack row just fit
      {65500, 32786, 1, false, 0, 0},
      // Image and slack row of exactly 2^31 - 1 bytes, the largest GLint: taken.
      {1, 2147483646u, 1, true, 1, 2147483646u},
      {1, 2147483647u, 1, false, 0, 0},
      {65500, 21857, 3, false, 0, 0},  // with its slack row 2^32 + 129704 bytes
      {0xFFFFFFFFu, 0xFFFFFFFFu, 4, false, 0, 0},
  };
  for (const Case& c : cases) {
    ImageBytes bytes{7, 7};
    EXPECT_EQ(CheckedImageBytes(c.width, c.height, c.components, &bytes), c.fits)
        << c.width << " x " << c.height << " x " << c.components;
    if (c.fits) {
      EXPECT_EQ(bytes.row, c.row);
      EXPECT_EQ(bytes.total, c.total);
    }
  }
}

// A small real JPEG whose frame header is then made to declare other sizes.
testing::Bytes JpegDeclaring(uint16_t width, uint16_t height, int components) {
  testing::JpegOptions options;
  options.components = components;
  testing::Bytes jpeg = testing::EncodeJpeg(
      16, 16, testing::Bytes(16 * 16 * static_cast<size_t>(components), 128), options);
  // SOF0: FF C0, length, precision, height, width.
  for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(height & 0xFF);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(width & 0xFF);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no baseline frame header";
  return jpeg;
}

TEST(CraftedHeader, ImageWhoseSizesDoNotFitIsAFailedLoad) {
  struct Case {
    const char* what;
    uint16_t width, height;
    int components;
  };
  const Case cases[] = {
      // 65500 x 21857 RGB: 4,294,900,500 bytes, and with the slack row past
      // 2^32, which a 32-bit size_t wraps to 129,704.
      {"RGB wrapping 32 bits", 65500, 21857, 3},
      // 65500 x 65500 grey: fits 32 bits, not GL's byte count.
      {"grey past GL's limit", 65500, 65500, 1},
      // 16400 x 16400 grey: 268,960,000 bytes, past the loader's 256 MiB.
      {"grey past the loader's budget", 16400, 16400, 1},
  };
  testing::InstallTestResources();
  for (const Case& c : cases) {
    const testing::Bytes jpeg = JpegDeclaring(c.width, c.height, c.components);
    testing::ServeResource("CRAFTED", jpeg.data(), static_cast<uint32_t>(jpeg.size()));
    MaskTexture texture{};
    EXPECT_FALSE(LoadMaskTexture(&texture, "CRAFTED")) << c.what;
    EXPECT_EQ(texture.pixels, nullptr) << c.what;
    EXPECT_EQ(texture.textureName, 0u) << c.what;
  }
  testing::RemoveTestResources();
}

}  // namespace
}  // namespace vorlash
