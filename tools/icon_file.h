// The program's icon group: a 32 x 32 and a 16 x 16 image, 16 colours each,
// in the ICO layout that resource compilers read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlash::tools {

// One icon image: palette indices 0..15, top row first, and which pixels
// show the desktop through the AND mask.
struct IconImage {
  int size = 0;
  std::vector<uint8_t> indices;
  std::vector<bool> transparent;
};

struct PaletteColor {
  uint8_t red, green, blue;
};

// The standard sixteen colours of the 4-bit display palette.
extern const PaletteColor kIconPalette[16];

IconImage DrawKaleidoscopeIcon(int size);

// The complete .ico file for the given images, largest first.
std::vector<uint8_t> EncodeIconFile(const std::vector<IconImage>& images);

bool WriteIconFile(const std::string& path, const std::vector<IconImage>& images);

}  // namespace vorlash::tools
