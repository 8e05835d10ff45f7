// The stored images are baseline greyscale JFIF files with one scan and a
// metadata segment of a few kilobytes, and the executable embeds exactly the
// files that lie in resources/.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/embedded_resources.h"

namespace vorlash {
namespace {

struct StoredImage {
  const char* name;
  const char* file;
  int width;
  int height;
};

const StoredImage kImages[] = {
    {"JPEG_DISCS_MASK", "discs_mask.jpg", 512, 64},
    {"JPEG_CLOUDS_MASK", "clouds_mask.jpg", 1024, 256},
    {"LOGO_MASK", "logo_mask.jpg", 512, 32},
};

// What a walk over the stream's markers finds.
struct MarkerSummary {
  bool wellFormed = false;  // SOI first, EOI as the very last two bytes
  bool jfif = false;
  int frameCount = 0;       // SOF0..SOF15
  int baselineFrames = 0;   // SOF0
  int precision = 0;
  int width = 0;
  int height = 0;
  int components = 0;
  int scanCount = 0;
  int scanComponents = 0;
  int huffmanTables = 0;
  int arithmeticTables = 0;
  size_t largestMetadata = 0;  // APP1 or COM segment, marker and length included
};

MarkerSummary WalkMarkers(const unsigned char* d, size_t n) {
  MarkerSummary s;
  if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return s;
  size_t i = 2;
  while (i + 1 < n) {
    if (d[i] != 0xFF) return s;
    uint8_t marker = d[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD9) {
      s.wellFormed = i + 2 == n;
      return s;
    }
    if (i + 3 >= n) return s;
    size_t length = static_cast<size_t>(d[i + 2]) << 8 | d[i + 3];
    if (length < 2 || i + 2 + length > n) return s;
    const unsigned char* body = d + i + 4;
    if (marker == 0xE0 && length >= 7 && std::memcmp(body, "JFIF", 5) == 0) s.jfif = true;
    if (marker == 0xE1 || marker == 0xFE) s.largestMetadata = std::max(s.largestMetadata, length + 2);
    if (marker == 0xC4) ++s.huffmanTables;
    if (marker == 0xCC) ++s.arithmeticTables;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      ++s.frameCount;
      if (marker == 0xC0) ++s.baselineFrames;
      s.precision = body[0];
      s.height = body[1] << 8 | body[2];
      s.width = body[3] << 8 | body[4];
      s.components = body[5];
    }
    i += 2 + length;
    if (marker == 0xDA) {
      ++s.scanCount;
      s.scanComponents = body[0];
      // Entropy-coded data runs to the next marker that is neither a
      // stuffed zero nor a restart.
      while (i + 1 < n && !(d[i] == 0xFF && d[i + 1] != 0x00 && (d[i + 1] < 0xD0 || d[i + 1] > 0xD7)))
        ++i;
    }
  }
  return s;
}

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StoredImages, AreBaselineGreyscaleJfifWithOneScanAndMetadata) {
  for (const StoredImage& image : kImages) {
    SCOPED_TRACE(image.name);
    ResourceBytes bytes = {};
    ASSERT_TRUE(FindEmbeddedResource(image.name, &bytes));
    MarkerSummary s = WalkMarkers(bytes.data, bytes.byteCount);
    EXPECT_TRUE(s.wellFormed);
    EXPECT_TRUE(s.jfif);
    EXPECT_EQ(s.frameCount, 1);
    EXPECT_EQ(s.baselineFrames, 1);
    EXPECT_EQ(s.precision, 8);
    EXPECT_EQ(s.components, 1);
    EXPECT_EQ(s.width, image.width);
    EXPECT_EQ(s.height, image.height);
    EXPECT_EQ(s.scanCount, 1);
    EXPECT_EQ(s.scanComponents, 1);
    EXPECT_GE(s.huffmanTables, 1);
    EXPECT_EQ(s.arithmeticTables, 0);
    // Image-editor metadata of a few kilobytes that the decoder skips.
    EXPECT_GE(s.largestMetadata, 2048u);
    EXPECT_LE(s.largestMetadata, 16384u);
  }
}

TEST(StoredImages, EmbeddedBytesAreTheFilesInResources) {
  for (const StoredImage& image : kImages) {
    SCOPED_TRACE(image.name);
    std::vector<unsigned char> file = ReadFile(std::string(VORLASH_RESOURCES_DIR) + "/" + image.file);
    ASSERT_FALSE(file.empty());
    ResourceBytes bytes = {};
    ASSERT_TRUE(FindEmbeddedResource(image.name, &bytes));
    ASSERT_EQ(bytes.byteCount, file.size());
    EXPECT_EQ(std::memcmp(bytes.data, file.data(), file.size()), 0);
  }
}

TEST(StoredImages, OtherNamesAreNotFound) {
  const unsigned char marker = 0;
  for (const char* name : {"", "jpeg_discs_mask", "JPEG_DISCS_MASK ", "JPEG_DISCS", "ICON"}) {
    SCOPED_TRACE(name);
    ResourceBytes bytes = {&marker, 7};
    EXPECT_FALSE(FindEmbeddedResource(name, &bytes));
    EXPECT_EQ(bytes.data, &marker);  // untouched
    EXPECT_EQ(bytes.byteCount, 7u);
  }
  ResourceBytes bytes = {};
  EXPECT_FALSE(FindEmbeddedResource(nullptr, &bytes));
  EXPECT_FALSE(FindEmbeddedResource("LOGO_MASK", nullptr));
}

}  // namespace
}  // namespace vorlash
