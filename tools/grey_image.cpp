/*
 * Turns a finished field into bytes of the same size and row order, rounding to nearest, so 0.5
 * gives 127.5 and is stored as 128.
 */
#include "tools/grey_image.h"

#include <algorithm>
#include <cmath>

namespace vorlash::tools {

GreyImage Quantize(const GreyField& field) {
  GreyImage image;
  image.width = field.width;
  image.height = field.height;
  image.pixels.resize(field.values.size());
  for (size_t i = 0; i < field.values.size(); ++i) {
    double v = std::clamp(field.values[i], 0.0, 1.0);
    image.pixels[i] = static_cast<uint8_t>(std::lround(v * 255.0));
  }
  return image;
}

}  // namespace vorlash::tools
