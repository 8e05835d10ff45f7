#include "tools/logo_wordmark.h"

#include <cmath>
#include <vector>

#include "tools/shape_math.h"

namespace vorlash::tools {

namespace {

// Letter geometry in pixels; y grows downward from the cap line.
constexpr double kCapHeight = kLogoBottom + 1 - kLogoTop;  // 25
constexpr double kStem = 9.0;                              // vertical strokes
constexpr double kBar = 5.5;                               // horizontal strokes
constexpr int kSupersample = 8;

struct Box {
  double x0, y0, x1, y1;
};

bool InBox(Point p, const Box& b) { return p.x >= b.x0 && p.x < b.x1 && p.y >= b.y0 && p.y < b.y1; }

bool InRoundBox(Point p, const Box& b, double radius) {
  double cx = 0.5 * (b.x0 + b.x1), cy = 0.5 * (b.y0 + b.y1);
  double qx = std::fabs(p.x - cx) - (0.5 * (b.x1 - b.x0) - radius);
  double qy = std::fabs(p.y - cy) - (0.5 * (b.y1 - b.y0) - radius);
  double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius < 0.0;
}

// A rounded frame: the outer box minus the inner box, insets of one stem
// at the sides and one bar at top and bottom.
bool InFrame(Point p, const Box& outer, double outerRadius, double innerRadius) {
  Box inner{outer.x0 + kStem, outer.y0 + kBar, outer.x1 - kStem, outer.y1 - kBar};
  return InRoundBox(p, outer, outerRadius) && !InRoundBox(p, inner, innerRadius);
}

bool InPolygon(Point p, const std::vector<Point>& poly) {
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point& a = poly[i];
    const Point& b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

// Each glyph answers whether a point of its own box (0..width, 0..25) is ink.
using Glyph = bool (*)(Point, double width);

bool GlyphV(Point p, double w) {
  const double h = kCapHeight, m = w / 2, foot = 6.0, top = 11.5;
  double notch = (m - top) / ((m - foot) / h);  // inner edges parallel to the outer ones
  return InPolygon(p, {{0, 0}, {top, 0}, {m, notch}, {w - top, 0}, {w, 0}, {m + foot, h}, {m - foot, h}});
}

bool GlyphO(Point p, double w) { return InFrame(p, {0, 0, w, kCapHeight}, 10.0, 3.0); }

bool GlyphR(Point p, double w) {
  const double bowlBottom = 15.5;
  if (InBox(p, {0, 0, kStem, kCapHeight})) return true;
  if (InFrame(p, {0, 0, w, bowlBottom}, 6.5, 2.0)) return true;
  const double legTop = bowlBottom - kBar, legX = w * 0.42, legWidth = 12.0;
  return InPolygon(p, {{legX, legTop}, {legX + legWidth, legTop}, {w, kCapHeight}, {w - legWidth, kCapHeight}});
}

bool GlyphL(Point p, double w) {
  return InBox(p, {0, 0, kStem, kCapHeight}) || InBox(p, {0, kCapHeight - kBar, w, kCapHeight});
}

bool GlyphA(Point p, double w) {
  const double h = kCapHeight, m = w / 2, top = 5.5, foot = 11.5;
  double slope = (m - top) / h;  // outer edges run from the flat apex to the feet
  double inner = (w - foot - m) / slope;  // height where the inner edges meet
  double innerY = h - inner;
  if (InPolygon(p, {{m - top, 0}, {m + top, 0}, {w, h}, {w - foot, h}, {m, innerY}, {foot, h}, {0, h}}))
    return true;
  // Crossbar, reaching into both legs.
  const double barTop = 14.5, barBottom = barTop + kBar;
  if (p.y < barTop || p.y >= barBottom) return false;
  double outerLeft = (m - top) - slope * p.y;
  return p.x >= outerLeft && p.x < w - outerLeft;
}

bool GlyphS(Point p, double w) {
  const double h = kCapHeight, middleTop = (h - kBar) / 2, middleBottom = middleTop + kBar;
  // Upper frame without its lower right side, lower frame without its upper
  // left side; they share the middle bar.
  bool upper = InFrame(p, {0, 0, w, middleBottom}, 6.5, 2.0) &&
               !InBox(p, {w / 2, kBar, w + 1, middleTop});
  bool lower = InFrame(p, {0, middleTop, w, h}, 6.5, 2.0) &&
               !InBox(p, {-1, middleBottom, w / 2, h - kBar});
  return upper || lower;
}

bool GlyphH(Point p, double w) {
  const double barTop = (kCapHeight - kBar) / 2;
  return InBox(p, {0, 0, kStem, kCapHeight}) || InBox(p, {w - kStem, 0, w, kCapHeight}) ||
         InBox(p, {0, barTop, w, barTop + kBar});
}

struct Letter {
  Glyph glyph;
  double width;
};

const Letter kWord[] = {
    {GlyphV, 52}, {GlyphO, 52}, {GlyphR, 49}, {GlyphL, 42}, {GlyphA, 52}, {GlyphS, 49}, {GlyphH, 49},
};

}  // namespace

GreyImage DrawLogoMask() {
  const int letterCount = static_cast<int>(sizeof kWord / sizeof kWord[0]);
  double inked = 0;
  for (const Letter& l : kWord) inked += l.width;
  // Even spacing that makes the word span the box exactly.
  const double span = kLogoRight + 1 - kLogoLeft;
  const double gap = (span - inked) / (letterCount - 1);

  std::vector<double> lefts;
  double x = kLogoLeft;
  for (const Letter& l : kWord) {
    lefts.push_back(x);
    x += l.width + gap;
  }

  GreyField field(kLogoWidth, kLogoHeight);
  for (int py = 0; py < kLogoHeight; ++py) {
    for (int px = 0; px < kLogoWidth; ++px) {
      int hits = 0;
      for (int sy = 0; sy < kSupersample; ++sy) {
        for (int sx = 0; sx < kSupersample; ++sx) {
          Point p{px + (sx + 0.5) / kSupersample, py + (sy + 0.5) / kSupersample};
          for (int i = 0; i < letterCount; ++i) {
            Point local{p.x - lefts[i], p.y - kLogoTop};
            if (local.x < 0 || local.x >= kWord[i].width || local.y < 0 || local.y >= kCapHeight)
              continue;
            if (kWord[i].glyph(local, kWord[i].width)) {
              ++hits;
              break;
            }
          }
        }
      }
      field.at(px, py) = static_cast<double>(hits) / (kSupersample * kSupersample);
    }
  }
  return Quantize(field);
}

}  // namespace vorlash::tools
