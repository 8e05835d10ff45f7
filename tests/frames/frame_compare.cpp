/*
 * Turns bottom-up pixel buffers into top-down images, saves and loads them, and measures how far
 * two of them differ. WriteImage puts the text from Header ahead of the raw bytes, and ReadImage
 * takes the sizes back from that text before it reads the pixels. Compare gathers its findings in
 * a FrameDifference, which Describe puts into words, while DiffImage shows the colour differences
 * as a picture. File failures come back as false.
 */
#include "tests/frames/frame_compare.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vorlash::testing {

Image Image::FromBuffer(int width, int height, const std::vector<uint8_t>& bottomUp) {
  Image image;
  image.width = width;
  image.height = height;
  const size_t row = static_cast<size_t>(width) * 4;
  image.rgba.resize(row * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Row y comes from row height - 1 - y: with 240 rows, row 0 is copied from row 239.
    std::memcpy(&image.rgba[row * static_cast<size_t>(y)],
                &bottomUp[row * static_cast<size_t>(height - 1 - y)], row);
  }
  return image;
}

namespace {

std::string Header(const Image& image) {
  return "P7\nWIDTH " + std::to_string(image.width) + "\nHEIGHT " + std::to_string(image.height) +
         "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
}

}  // namespace

bool WriteImage(const std::string& path, const Image& image, bool compressed) {
  const std::string header = Header(image);
  // "9" asks zlib for its strongest compression; "T" writes the bytes plainly, with no gzip
  // wrapper.
  gzFile out = gzopen(path.c_str(), compressed ? "wb9" : "wbT");
  if (out == nullptr) return false;
  bool ok = gzwrite(out, header.data(), static_cast<unsigned>(header.size())) ==
            static_cast<int>(header.size());
  ok = ok && gzwrite(out, image.rgba.data(), static_cast<unsigned>(image.rgba.size())) ==
                 static_cast<int>(image.rgba.size());
  // Closing flushes what zlib still buffers, so its result counts too; it comes first so that a
  // failed write still closes the file.
  return gzclose(out) == Z_OK && ok;
}

bool ReadImage(const std::string& path, Image* image) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (in == nullptr) return false;
  char line[128];
  int width = -1, height = -1, depth = -1;
  bool ended = false;
  if (gzgets(in, line, sizeof line) == nullptr || std::strcmp(line, "P7\n") != 0) {
    gzclose(in);
    return false;
  }
  while (!ended && gzgets(in, line, sizeof line) != nullptr) {
    // A line that doesn't match leaves its variable alone, so these fields may come in any order
    // and other lines are skipped.
    std::sscanf(line, "WIDTH %d", &width);
    std::sscanf(line, "HEIGHT %d", &height);
    std::sscanf(line, "DEPTH %d", &depth);
    ended = std::strcmp(line, "ENDHDR\n") == 0;
  }
  // Checked before allocating: at most 4096 x 4096 x 4 = 67,108,864 bytes, which fits the int that
  // gzread returns.
  if (!ended || width <= 0 || height <= 0 || depth != 4 || width > 4096 || height > 4096) {
    gzclose(in);
    return false;
  }
  image->width = width;
  image->height = height;
  image->rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  const int got = gzread(in, image->rgba.data(), static_cast<unsigned>(image->rgba.size()));
  gzclose(in);
  return got == static_cast<int>(image->rgba.size());
}

std::string FrameDifference::Describe() const {
  if (!sameSize) return "sizes differ";
  return std::to_string(pixelsDiffering) + " pixels differ, by up to " +
         std::to_string(maxChannelDelta) + " levels, the first at (" + std::to_string(firstX) +
         ", " + std::to_string(firstY) + ") from the top left";
}

FrameDifference Compare(const Image& expected, const Image& actual) {
  FrameDifference d;
  d.sameSize = expected.width == actual.width && expected.height == actual.height &&
               expected.rgba.size() == actual.rgba.size();
  if (!d.sameSize) return d;
  for (size_t p = 0; p + 4 <= expected.rgba.size(); p += 4) {
    int delta = 0;
    for (size_t c = 0; c < 4; ++c) {
      delta = std::max(delta, std::abs(expected.rgba[p + c] - actual.rgba[p + c]));
    }
    if (delta == 0) continue;
    // Only the first difference sets the position: at width 320, p = 1288 is pixel 322, hence (2,
    // 1).
    if (d.pixelsDiffering++ == 0) {
      d.firstX = static_cast<int>(p / 4 % static_cast<size_t>(expected.width));
      d.firstY = static_cast<int>(p / 4 / static_cast<size_t>(expected.width));
    }
    d.maxChannelDelta = std::max(d.maxChannelDelta, delta);
  }
  return d;
}

Image DiffImage(const Image& expected, const Image& actual) {
  Image diff = expected;
  if (expected.rgba.size() != actual.rgba.size()) return diff;
  for (size_t p = 0; p + 4 <= expected.rgba.size(); p += 4) {
    for (size_t c = 0; c < 3; ++c) {
      const int delta = std::abs(expected.rgba[p + c] - actual.rgba[p + c]);
      // One level becomes 32; from 8 levels up the result is capped at 255.
      diff.rgba[p + c] = static_cast<uint8_t>(std::min(255, delta * 32));
    }
    // Opaque throughout, so a difference in alpha alone stays black here although Compare counts
    // it.
    diff.rgba[p + 3] = 255;
  }
  return diff;
}

}  // namespace vorlash::testing
