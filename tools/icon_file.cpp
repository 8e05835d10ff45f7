#include "tools/icon_file.h"

#include <cmath>
#include <cstdio>

#include "tools/png_file.h"
#include "tools/shape_math.h"

namespace vorlash::tools {

const PaletteColor kIconPalette[16] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

namespace {

constexpr int kSupersample = 6;

struct Rgb {
  double r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The parts of the motif, drawn in this order, each over the ones before.
enum class Region { kOutside, kField, kRim, kPetal, kPetalCore, kEdgeDot, kStar, kCentre };

// Where a point falls, and where it lies in the folded wedge.
struct Sample {
  Region region = Region::kOutside;
  double r = 0;  // distance from the centre, in units of the disc's radius
  Point q{0, 0};  // the point folded into the first wedge
};

constexpr double kPetalX = 0.56;
constexpr double kEdgeRadius = 0.72;

// Eight mirrored pairs of wedges, like the saver's kaleidoscope: the point
// is folded into one wedge and the motif is drawn there once. `p` is in
// units of the disc's radius.
Sample KaleidoscopeSample(Point p) {
  Sample s;
  s.r = Length(p);
  if (s.r > 1.0) return s;
  const double wedge = kPi / 8;
  double a = AngleToNearest(std::atan2(p.y, p.x), 2 * wedge);  // 0..wedge, mirrored
  Point q{s.r * std::cos(a), s.r * std::sin(a)};
  s.q = q;

  Region c = Region::kField;
  if (s.r > 0.86) c = Region::kRim;
  if (std::hypot(q.x - kPetalX, q.y) < 0.27 && std::hypot(q.x - kPetalX, q.y / 0.55) < 0.30)
    c = Region::kPetal;                                                    // petal on the axis
  if (std::hypot(q.x - kPetalX, q.y) < 0.11) c = Region::kPetalCore;       // its bright core
  Point edge = Rotate({kEdgeRadius, 0}, wedge);                            // on the mirror line
  if (std::hypot(q.x - edge.x, q.y - edge.y) < 0.13) c = Region::kEdgeDot;
  if (s.r < 0.36 && q.y < (0.36 - q.x) * 0.45) c = Region::kStar;          // star in the centre
  if (s.r < 0.12) c = Region::kCentre;
  s.region = c;
  return s;
}

// The sixteen-colour picture: one flat colour a part.
Rgb PaletteColorOf(Region region) {
  switch (region) {
    case Region::kRim: return {0, 0, 255};
    case Region::kPetal: return {0, 255, 255};
    case Region::kPetalCore:
    case Region::kCentre: return {255, 255, 255};
    case Region::kEdgeDot: return {255, 0, 255};
    case Region::kStar: return {255, 255, 0};
    default: return {0, 0, 128};
  }
}

// The full-colour picture: the same parts, shaded toward their centres and
// the rim darkening to its edge, so that the disc keeps its outline on a
// light background as well as a dark one.
Rgb TrueColorOf(const Sample& s) {
  const Point edge = Rotate({kEdgeRadius, 0}, kPi / 8);
  switch (s.region) {
    case Region::kRim:
      return Mix({70, 130, 255}, {10, 30, 140}, Smoothstep(0.86, 1.0, s.r));
    case Region::kPetal:
      return Mix({190, 255, 255}, {0, 170, 215},
                 Smoothstep(0.08, 0.30, std::hypot(s.q.x - kPetalX, s.q.y)));
    case Region::kPetalCore:
      return {255, 255, 255};
    case Region::kEdgeDot:
      return Mix({255, 170, 250}, {215, 20, 200},
                 Smoothstep(0.0, 0.13, std::hypot(s.q.x - edge.x, s.q.y - edge.y)));
    case Region::kStar:
      return Mix({255, 250, 190}, {255, 200, 20}, Smoothstep(0.10, 0.36, s.r));
    case Region::kCentre:
      return {255, 255, 255};
    default:
      return Mix({30, 45, 160}, {5, 10, 80}, Smoothstep(0.1, 0.86, s.r));
  }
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

Point SubPixel(int x, int y, int sx, int sy, double radius) {
  return {(x + (sx + 0.5) / kSupersample - radius) / radius,
          (y + (sy + 0.5) / kSupersample - radius) / radius};
}

uint8_t ToByte(double v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

void PutU16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

int BitsPerPixel(const IconImage& image) {
  return image.format == IconFormat::kPalette16 ? 4 : 32;
}

// BITMAPINFOHEADER, palette (4-bit only), colour rows and 1-bit AND rows,
// both bottom-up with rows padded to four bytes. 32-bit rows are BGRA.
std::vector<uint8_t> EncodeBitmapImage(const IconImage& image) {
  const uint32_t n = static_cast<uint32_t>(image.size);
  const uint32_t bits = static_cast<uint32_t>(BitsPerPixel(image));
  const bool palette = image.format == IconFormat::kPalette16;
  const uint32_t colorRow = (n * bits + 31) / 32 * 4;
  const uint32_t maskRow = (n + 31) / 32 * 4;
  std::vector<uint8_t> out;
  PutU32(&out, 40);
  PutU32(&out, n);
  PutU32(&out, 2 * n);  // colour and mask stacked
  PutU16(&out, 1);
  PutU16(&out, bits);
  PutU32(&out, 0);      // BI_RGB
  PutU32(&out, (colorRow + maskRow) * n);
  PutU32(&out, 0);
  PutU32(&out, 0);
  PutU32(&out, palette ? 16 : 0);
  PutU32(&out, 0);
  if (palette) {
    for (const PaletteColor& c : kIconPalette) {
      out.push_back(c.blue);
      out.push_back(c.green);
      out.push_back(c.red);
      out.push_back(0);
    }
  }
  for (uint32_t row = n; row-- > 0;) {
    std::vector<uint8_t> bytes(colorRow, 0);
    for (uint32_t x = 0; x < n; ++x) {
      size_t i = static_cast<size_t>(row) * n + x;
      if (palette) {
        uint8_t index = image.indices[i] & 0x0F;
        bytes[x / 2] |= (x % 2 == 0) ? static_cast<uint8_t>(index << 4) : index;
      } else {
        bytes[x * 4 + 0] = image.rgba[i * 4 + 2];
        bytes[x * 4 + 1] = image.rgba[i * 4 + 1];
        bytes[x * 4 + 2] = image.rgba[i * 4 + 0];
        bytes[x * 4 + 3] = image.rgba[i * 4 + 3];
      }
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

std::vector<uint8_t> EncodeImage(const IconImage& image) {
  if (image.format == IconFormat::kPng) return EncodeRgbaPng(image.size, image.size, image.rgba);
  return EncodeBitmapImage(image);
}

}  // namespace

IconImage DrawKaleidoscopeIcon(int size) {
  IconImage icon;
  icon.size = size;
  icon.format = IconFormat::kPalette16;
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
          Sample s = KaleidoscopeSample(SubPixel(x, y, sx, sy, radius));
          if (s.region == Region::kOutside) continue;
          ++votes[NearestPaletteIndex(PaletteColorOf(s.region))];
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

IconImage DrawKaleidoscopeIconTrueColor(int size, IconFormat format) {
  IconImage icon;
  icon.size = size;
  icon.format = format;
  icon.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
  icon.transparent.assign(static_cast<size_t>(size) * size, true);
  const double radius = size / 2.0;
  const int samples = kSupersample * kSupersample;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The mean colour of the samples inside the disc, and how much of
      // the pixel they cover as its alpha.
      Rgb sum{0, 0, 0};
      int covered = 0;
      for (int sy = 0; sy < kSupersample; ++sy) {
        for (int sx = 0; sx < kSupersample; ++sx) {
          Sample s = KaleidoscopeSample(SubPixel(x, y, sx, sy, radius));
          if (s.region == Region::kOutside) continue;
          Rgb c = TrueColorOf(s);
          sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
          ++covered;
        }
      }
      if (covered == 0) continue;
      size_t i = static_cast<size_t>(y) * size + x;
      icon.rgba[i * 4 + 0] = ToByte(sum.r / covered);
      icon.rgba[i * 4 + 1] = ToByte(sum.g / covered);
      icon.rgba[i * 4 + 2] = ToByte(sum.b / covered);
      icon.rgba[i * 4 + 3] = ToByte(255.0 * covered / samples);
      // Systems that draw through the mask alone see the same disc as in
      // the 16-colour images.
      icon.transparent[i] = covered * 2 < samples;
    }
  }
  return icon;
}

std::vector<IconImage> KaleidoscopeIconGroup() {
  return {DrawKaleidoscopeIcon(32),
          DrawKaleidoscopeIcon(16),
          DrawKaleidoscopeIconTrueColor(48, IconFormat::kTrueColor),
          DrawKaleidoscopeIconTrueColor(32, IconFormat::kTrueColor),
          DrawKaleidoscopeIconTrueColor(16, IconFormat::kTrueColor),
          DrawKaleidoscopeIconTrueColor(256, IconFormat::kPng)};
}

std::vector<uint8_t> EncodeIconFile(const std::vector<IconImage>& images) {
  std::vector<std::vector<uint8_t>> encoded;
  for (const IconImage& image : images) {
    encoded.push_back(EncodeImage(image));
    if (encoded.back().empty()) return {};
  }

  std::vector<uint8_t> out;
  PutU16(&out, 0);  // reserved
  PutU16(&out, 1);  // icon, not cursor
  PutU16(&out, static_cast<uint32_t>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const IconImage& image = images[i];
    // 256 is written as 0: the field is one byte.
    out.push_back(static_cast<uint8_t>(image.size & 0xFF));
    out.push_back(static_cast<uint8_t>(image.size & 0xFF));
    out.push_back(image.format == IconFormat::kPalette16 ? 16 : 0);  // colours
    out.push_back(0);
    PutU16(&out, 1);  // planes
    PutU16(&out, static_cast<uint32_t>(BitsPerPixel(image)));
    PutU32(&out, static_cast<uint32_t>(encoded[i].size()));
    PutU32(&out, offset);
    offset += static_cast<uint32_t>(encoded[i].size());
  }
  for (const std::vector<uint8_t>& e : encoded) out.insert(out.end(), e.begin(), e.end());
  return out;
}

bool WriteIconFile(const std::string& path, const std::vector<IconImage>& images) {
  std::vector<uint8_t> bytes = EncodeIconFile(images);
  if (bytes.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace vorlash::tools
