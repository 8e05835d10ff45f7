#include "textures/image_size.h"

#include <algorithm>
#include <limits>

namespace vorlash {

bool CheckedImageBytes(uint32_t width, uint32_t height, uint32_t components, ImageBytes* out) {
  if (width == 0 || height == 0 || components == 0) return false;
  // GLint is 32 bits on every platform; it is also below JDIMENSION's and,
  // on 32-bit builds, size_t's limit.
  const uint64_t limit = std::min<uint64_t>(std::numeric_limits<size_t>::max(),
                                            std::numeric_limits<int32_t>::max());
  // Each factor is below 2^32, so the 64-bit products cannot wrap before
  // they are compared.
  const uint64_t row = static_cast<uint64_t>(width) * components;
  if (row > limit) return false;
  const uint64_t total = row * height;
  // The loader keeps one more row of slack after the image.
  if (total > limit || total + row > limit) return false;
  out->row = static_cast<size_t>(row);
  out->total = static_cast<size_t>(total);
  return true;
}

}  // namespace vorlash
