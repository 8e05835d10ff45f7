// Reads the frame-rate overlay off a screenshot of the real program: a binary
// PPM (P6) of the whole window on standard input, the text on standard
// output. The layout and the font are the overlay's own, for the width of
// the picture, so a text drawn at another scale or place reads as nothing.
// Exits 1 when no glyph can be read.
#include <cstdio>
#include <string>
#include <vector>

#include "render/fps_overlay.h"

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // x from the left, y from the bottom, as GL draws the overlay.
  const unsigned char* At(int x, int y) const {
    return &rgb[(static_cast<size_t>(height - 1 - y) * width + x) * 3];
  }
};

bool ReadPpm(std::FILE* in, Image* image) {
  int maxValue = 0;
  if (std::fscanf(in, "P6 %d %d %d", &image->width, &image->height, &maxValue) != 3 ||
      maxValue != 255 || image->width <= 0 || image->height <= 0 || std::fgetc(in) == EOF) {
    return false;
  }
  image->rgb.resize(static_cast<size_t>(image->width) * image->height * 3);
  return std::fread(image->rgb.data(), 1, image->rgb.size(), in) == image->rgb.size();
}

bool IsWhite(const unsigned char* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }
bool IsBlack(const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

// The glyph's rows, top first, or false when a font pixel is not one clean
// block of white or of black.
bool GlyphAt(const Image& image, int left, int bottom, int scale, unsigned char rows[7]) {
  if (left + 5 * scale > image.width || bottom + 7 * scale > image.height) return false;
  for (int row = 0; row < 7; ++row) {
    rows[row] = 0;
    for (int col = 0; col < 5; ++col) {
      const int x = left + col * scale, y = bottom + (6 - row) * scale;
      const bool on = IsWhite(image.At(x, y));
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          const unsigned char* p = image.At(x + dx, y + dy);
          if (on ? !IsWhite(p) : !IsBlack(p)) return false;
        }
      }
      if (on) rows[row] |= static_cast<unsigned char>(0x10 >> col);
    }
  }
  return true;
}

}  // namespace

int main() {
  Image image;
  if (!ReadPpm(stdin, &image)) {
    std::fputs("fps_text: standard input is no binary PPM\n", stderr);
    return 2;
  }
  const vorlash::FpsLayout layout = vorlash::FpsLayoutFor(image.width);
  const int bottom = layout.margin + layout.padding;
  std::string text;
  for (int left = layout.margin + layout.padding;; left += layout.advance) {
    unsigned char rows[7];
    if (!GlyphAt(image, left, bottom, layout.scale, rows)) break;
    char found = '\0';
    for (char c : std::string("0123456789.- fps")) {
      const unsigned char* glyph = vorlash::FpsGlyph(c);
      bool same = glyph != nullptr;
      for (int row = 0; same && row < 7; ++row) same = glyph[row] == rows[row];
      if (same) {
        found = c;
        break;
      }
    }
    if (found == '\0') break;
    text += found;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty()) return 1;
  std::printf("%s\n", text.c_str());
  return 0;
}
