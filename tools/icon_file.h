// The program's icon group in the ICO layout that resource compilers read:
// 16-colour images for the systems before XP, 32-bit images with alpha for
// everything since, and the 256 x 256 image as PNG for Vista and later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlash::tools {

enum class IconFormat {
  kPalette16,  // 4 bits a pixel, the standard palette, 1-bit mask
  kTrueColor,  // 32 bits a pixel, straight alpha, and a mask for old systems
  kPng,        // a PNG stream of the 32-bit pixels (256 x 256 only)
};

// One icon image, top row first. kPalette16 fills `indices` (0..15);
// the others fill `rgba`, four bytes a pixel. `transparent` is the AND mask
// every format but kPng stores.
struct IconImage {
  int size = 0;
  IconFormat format = IconFormat::kPalette16;
  std::vector<uint8_t> indices;
  std::vector<uint8_t> rgba;
  std::vector<bool> transparent;
};

struct PaletteColor {
  uint8_t red, green, blue;
};

// The standard sixteen colours of the 4-bit display palette.
extern const PaletteColor kIconPalette[16];

// The kaleidoscope disc in the sixteen colours: every pixel one of the
// motif's own colours, and either opaque or clear.
IconImage DrawKaleidoscopeIcon(int size);

// The same disc in full colour, shaded, with soft edges.
IconImage DrawKaleidoscopeIconTrueColor(int size, IconFormat format);

// The images of icon group 1, in their order in the file: the two
// 16-colour ones first (icons 1 and 2, which the oldest systems pick from
// the front), then 48, 32 and 16 in 32 bits, and the PNG last: a system
// before Vista cannot decode it, and as the last entry it never wins a tie
// against a bitmap of the size asked for.
std::vector<IconImage> KaleidoscopeIconGroup();

// The complete .ico file for the given images, in the given order.
std::vector<uint8_t> EncodeIconFile(const std::vector<IconImage>& images);

bool WriteIconFile(const std::string& path, const std::vector<IconImage>& images);

}  // namespace vorlash::tools
