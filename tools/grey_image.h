// An 8-bit greyscale picture, top row first, and the float field it is
// drawn in before rounding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlash::tools {

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height, rows packed
};

struct GreyField {
  int width = 0;
  int height = 0;
  std::vector<double> values;  // 0..1 (or any range before shaping)

  GreyField() = default;
  GreyField(int w, int h) : width(w), height(h), values(static_cast<size_t>(w) * h, 0.0) {}
  double& at(int x, int y) { return values[static_cast<size_t>(y) * width + x]; }
  double at(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
};

// Rounds 0..1 to 0..255, clamping anything outside.
GreyImage Quantize(const GreyField& field);

}  // namespace vorlash::tools
