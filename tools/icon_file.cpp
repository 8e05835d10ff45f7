#include "tools/icon_file.h"

#include <cmath>
#include <cstdio>

#include "tools/shape_math.h"

namespace vorlash::tools {

const PaletteColor kIconPalette[16] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

namespace {

struct Rgb {
  double r, g, b;
};

constexpr Rgb kNavy{0, 0, 128};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kAqua{0, 255, 255};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kFuchsia{255, 0, 255};
constexpr Rgb kYellow{255, 255, 0};

// Eight mirrored pairs of wedges, like the saver's kaleidoscope: the point
// is folded into one wedge and the motif is drawn there once. `p` is in
// units of the disc's radius; answers false outside the disc.
bool KaleidoscopeColor(Point p, Rgb* out) {
  double r = Length(p);
  if (r > 1.0) return false;
  const double wedge = kPi / 8;
  double a = AngleToNearest(std::atan2(p.y, p.x), 2 * wedge);  // 0..wedge, mirrored
  Point q{r * std::cos(a), r * std::sin(a)};                   // in the folded wedge

  Rgb c = kNavy;
  if (r > 0.86) c = kBlue;                                                 // rim
  if (std::hypot(q.x - 0.56, q.y) < 0.27 && std::hypot(q.x - 0.56, q.y / 0.55) < 0.30)
    c = kAqua;                                                             // petal on the axis
  if (std::hypot(q.x - 0.56, q.y) < 0.11) c = kWhite;                      // its bright core
  Point edge = Rotate({0.72, 0}, wedge);                                   // on the mirror line
  if (std::hypot(q.x - edge.x, q.y - edge.y) < 0.13) c = kFuchsia;
  if (r < 0.36 && q.y < (0.36 - q.x) * 0.45) c = kYellow;                  // star in the centre
  if (r < 0.12) c = kWhite;
  *out = c;
  return true;
}

uint8_t NearestPaletteIndex(const Rgb& c) {
  uint8_t best = 0;
  double bestDistance = 1e30;
  for (uint8_t i = 0; i < 16; ++i) {
    double d = Square(c.r - kIconPalette[i].red) + Square(c.g - kIconPalette[i].green) +
               Square(c.b - kIconPalette[i].blue);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void PutU16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// BITMAPINFOHEADER, palette, 4-bit colour rows and 1-bit AND rows, both
// bottom-up with rows padded to four bytes.
std::vector<uint8_t> EncodeIconImage(const IconImage& image) {
  const uint32_t n = static_cast<uint32_t>(image.size);
  const uint32_t colorRow = (n * 4 + 31) / 32 * 4;
  const uint32_t maskRow = (n + 31) / 32 * 4;
  std::vector<uint8_t> out;
  PutU32(&out, 40);
  PutU32(&out, n);
  PutU32(&out, 2 * n);  // colour and mask stacked
  PutU16(&out, 1);
  PutU16(&out, 4);
  PutU32(&out, 0);      // BI_RGB
  PutU32(&out, (colorRow + maskRow) * n);
  PutU32(&out, 0);
  PutU32(&out, 0);
  PutU32(&out, 16);
  PutU32(&out, 0);
  for (const PaletteColor& c : kIconPalette) {
    out.push_back(c.blue);
    out.push_back(c.green);
    out.push_back(c.red);
    out.push_back(0);
  }
  for (uint32_t row = n; row-- > 0;) {
    std::vector<uint8_t> bytes(colorRow, 0);
    for (uint32_t x = 0; x < n; ++x) {
      uint8_t index = image.indices[row * n + x] & 0x0F;
      bytes[x / 2] |= (x % 2 == 0) ? static_cast<uint8_t>(index << 4) : index;
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  for (uint32_t row = n; row-- > 0;) {
    std::vector<uint8_t> bytes(maskRow, 0);
    for (uint32_t x = 0; x < n; ++x)
      if (image.transparent[row * n + x]) bytes[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

}  // namespace

IconImage DrawKaleidoscopeIcon(int size) {
  constexpr int kSupersample = 6;
  IconImage icon;
  icon.size = size;
  icon.indices.assign(static_cast<size_t>(size) * size, 0);
  icon.transparent.assign(static_cast<size_t>(size) * size, true);
  const double radius = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The colour most of the pixel shows, so that every pixel is one of
      // the motif's own colours rather than a muddy mix.
      int votes[16] = {};
      int covered = 0;
      for (int sy = 0; sy < kSupersample; ++sy) {
        for (int sx = 0; sx < kSupersample; ++sx) {
          Point p{(x + (sx + 0.5) / kSupersample - radius) / radius,
                  (y + (sy + 0.5) / kSupersample - radius) / radius};
          Rgb c;
          if (!KaleidoscopeColor(p, &c)) continue;
          ++votes[NearestPaletteIndex(c)];
          ++covered;
        }
      }
      // A pixel belongs to the disc when most of it lies inside.
      if (covered * 2 < kSupersample * kSupersample) continue;
      uint8_t best = 0;
      for (uint8_t i = 1; i < 16; ++i)
        if (votes[i] > votes[best]) best = i;
      size_t i = static_cast<size_t>(y) * size + x;
      icon.transparent[i] = false;
      icon.indices[i] = best;
    }
  }
  return icon;
}

std::vector<uint8_t> EncodeIconFile(const std::vector<IconImage>& images) {
  std::vector<std::vector<uint8_t>> encoded;
  for (const IconImage& image : images) encoded.push_back(EncodeIconImage(image));

  std::vector<uint8_t> out;
  PutU16(&out, 0);  // reserved
  PutU16(&out, 1);  // icon, not cursor
  PutU16(&out, static_cast<uint32_t>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    out.push_back(static_cast<uint8_t>(images[i].size));
    out.push_back(static_cast<uint8_t>(images[i].size));
    out.push_back(16);  // colours
    out.push_back(0);
    PutU16(&out, 1);    // planes
    PutU16(&out, 4);    // bits per pixel
    PutU32(&out, static_cast<uint32_t>(encoded[i].size()));
    PutU32(&out, offset);
    offset += static_cast<uint32_t>(encoded[i].size());
  }
  for (const std::vector<uint8_t>& e : encoded) out.insert(out.end(), e.begin(), e.end());
  return out;
}

bool WriteIconFile(const std::string& path, const std::vector<IconImage>& images) {
  std::vector<uint8_t> bytes = EncodeIconFile(images);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace vorlash::tools
