// PNG streams of 8-bit RGBA pictures, as the 256 x 256 image of an icon
// group stores them.
#pragma once

#include <cstdint>
#include <vector>

namespace vorlash::tools {

// A complete PNG stream (signature, IHDR, one IDAT, IEND) for `rgba`, four
// bytes a pixel, top row first, straight (not premultiplied) alpha. The
// same pixels always give the same bytes with the same zlib.
std::vector<uint8_t> EncodeRgbaPng(int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace vorlash::tools
