// Frames as images: stored as gzip-compressed PAM (RGBA, top row first, as
// image viewers expect), compared channel by channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlash::testing {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // top row first

  // From a GL colour buffer, whose first row is the bottom one.
  static Image FromBuffer(int width, int height, const std::vector<uint8_t>& bottomUp);
};

bool WriteImage(const std::string& path, const Image& image, bool compressed);
bool ReadImage(const std::string& path, Image* image);

struct FrameBound {
  int maxChannelDelta;     // largest difference allowed in any channel of any pixel
  int maxPixelsDiffering;  // how many pixels may differ at all
};

struct FrameDifference {
  bool sameSize = false;
  int maxChannelDelta = 0;
  int pixelsDiffering = 0;
  int firstX = -1, firstY = -1;  // first differing pixel, top-left origin

  bool Within(const FrameBound& bound) const {
    return sameSize && maxChannelDelta <= bound.maxChannelDelta &&
           pixelsDiffering <= bound.maxPixelsDiffering;
  }
  std::string Describe() const;
};

FrameDifference Compare(const Image& expected, const Image& actual);

// Black where equal; elsewhere the difference, amplified so one level shows.
Image DiffImage(const Image& expected, const Image& actual);

}  // namespace vorlash::testing
