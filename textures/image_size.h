// Byte counts of a decoded image, checked before anything is allocated or
// handed to GL. Sizes come from the image's header, so any product can be
// asked for; on a 32-bit build a plain size_t product would wrap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlash {

struct ImageBytes {
  size_t row;    // bytes of one row
  size_t total;  // bytes of all rows
};

// False when a side or the component count is 0, or when a row, the whole
// image or the image plus one more row does not fit what the loader can
// allocate (size_t), what it hands the JPEG library as a row length
// (JDIMENSION, 32 bits) or what GL and GLU count image bytes in (GLint).
bool CheckedImageBytes(uint32_t width, uint32_t height, uint32_t components, ImageBytes* out);

}  // namespace vorlash
