#include "tools/disc_motifs.h"

#include <cmath>

#include "tools/shape_math.h"

namespace vorlash::tools {

const double kDiscCellMeans[kDiscCellCount] = {36, 61, 113, 74, 36, 61, 105, 74};

namespace {

// Every motif fades out between these radii, so it sits inside a circle of
// about 62 pixels and the cell corners stay black.
constexpr double kFadeStart = 24.5;
constexpr double kFadeEnd = 31.0;
constexpr int kSupersample = 4;

double EdgeFade(double r) { return 1.0 - Smoothstep(kFadeStart, kFadeEnd, r); }

// Bright centre, four tapering arms on the axes, faint wisps between them.
double Star(Point p, double /*detail*/) {
  double r = Length(p);
  double theta = std::atan2(p.y, p.x);
  double fromAxis = AngleToNearest(theta, kPi / 2);
  double fromDiagonal = AngleToNearest(theta + kPi / 4, kPi / 2);
  double reach = std::max(0.0, 1.0 - r / 29.0);

  double core = std::exp(-Square(r / 3.6));
  double halo = 0.20 * std::exp(-Square(r / 10.0));
  double armWidth = 0.35 + 2.6 * reach;
  double arm = std::exp(-Square(r * std::sin(fromAxis) / armWidth)) * std::pow(reach, 0.9);
  double wispWidth = 1.2 + 0.22 * r;
  double wisp = 0.20 * std::exp(-Square(r * std::sin(fromDiagonal) / wispWidth)) *
                std::exp(-r / 11.0) * Smoothstep(2.0, 6.0, r);
  double ripple = 0.05 * (0.5 + 0.5 * std::cos(8.0 * theta)) * std::exp(-Square((r - 12.0) / 5.0));
  return std::min(1.0, core + 0.95 * arm + halo + wisp + ripple);
}

// Nearly white at the centre, falling smoothly to dark grey at the rim;
// faint rays that only the twisted form turns into spiral bands.
double SoftDisc(Point p, double rays) {
  double r = Length(p);
  double theta = std::atan2(p.y, p.x);
  double body = 0.16 + 0.84 * std::exp(-Square(r / 12.5));
  double band = 0.5 + 0.5 * std::cos(10.0 * theta);
  return body * (1.0 - rays * Smoothstep(3.0, 12.0, r) * band);
}

// Dark centre rising to a bright band just inside the rim; the grooves are
// spokes here and spiral into a whirlpool when twisted.
double Ring(Point p, double grooves) {
  double r = Length(p);
  double theta = std::atan2(p.y, p.x);
  double body = 0.04 + 0.96 * std::pow(Smoothstep(2.0, 26.5, r), 1.2);
  double groove = 0.5 + 0.5 * std::cos(14.0 * theta);
  return body * (1.0 - grooves * Smoothstep(6.0, 14.0, r) * groove);
}

// Bright lower half, dark upper half merging into the background, split by
// a line that curls into the centre like a breaking wave.
double Wave(Point p, double /*detail*/) {
  double r = Length(p);
  double curl = 2.1 * kPi * std::exp(-Square(r / 9.5));
  Point q = Rotate(p, curl);
  double bright = Smoothstep(-1.8, 1.8, q.y);  // rows grow downward
  double dark = 0.20 * (1.0 - Smoothstep(6.0, 27.0, r));
  return dark + (1.0 - dark) * bright;
}

using Motif = double (*)(Point, double);

struct CellRecipe {
  Motif motif;
  double twist;   // radians of turn at the rim; the turn grows with radius
  double detail;  // strength of the motif's angular pattern
};

// Cells 4..7 are cells 0..3 twisted about their centres.
const CellRecipe kCells[kDiscCellCount] = {
    {Star, 0.0, 0.0},    {SoftDisc, 0.0, 0.06}, {Ring, 0.0, 0.07}, {Wave, 0.0, 0.0},
    {Star, 1.7, 0.0},    {SoftDisc, 3.2, 0.16}, {Ring, 3.6, 0.42}, {Wave, 2.6 * kPi, 0.0},
};

GreyField DrawCell(const CellRecipe& recipe) {
  GreyField cell(kDiscCellSize, kDiscCellSize);
  const double centre = kDiscCellSize / 2.0;
  for (int y = 0; y < kDiscCellSize; ++y) {
    for (int x = 0; x < kDiscCellSize; ++x) {
      double sum = 0;
      for (int sy = 0; sy < kSupersample; ++sy) {
        for (int sx = 0; sx < kSupersample; ++sx) {
          Point p{x + (sx + 0.5) / kSupersample - centre, y + (sy + 0.5) / kSupersample - centre};
          double r = Length(p);
          if (r >= kFadeEnd) continue;
          Point q = Rotate(p, -recipe.twist * r / kFadeEnd);
          sum += recipe.motif(q, recipe.detail) * EdgeFade(r);
        }
      }
      cell.at(x, y) = sum / (kSupersample * kSupersample);
    }
  }
  return cell;
}

double MeanGrey(const GreyField& cell, double gamma) {
  double sum = 0;
  for (double v : cell.values) sum += std::round(255.0 * std::pow(v, gamma));
  return sum / cell.values.size();
}

// A tone curve v^gamma that brings the cell's mean to its target; the mean
// falls as gamma grows, so bisection finds it.
double FitGamma(const GreyField& cell, double targetMean) {
  double lo = 0.1, hi = 8.0;
  for (int i = 0; i < 60; ++i) {
    double mid = 0.5 * (lo + hi);
    if (MeanGrey(cell, mid) > targetMean) lo = mid; else hi = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace

GreyImage DrawDiscsMask() {
  GreyField sheet(kDiscCellSize * kDiscCellCount, kDiscCellSize);
  for (int k = 0; k < kDiscCellCount; ++k) {
    GreyField cell = DrawCell(kCells[k]);
    double gamma = FitGamma(cell, kDiscCellMeans[k]);
    for (int y = 0; y < kDiscCellSize; ++y)
      for (int x = 0; x < kDiscCellSize; ++x)
        sheet.at(k * kDiscCellSize + x, y) = std::pow(cell.at(x, y), gamma);
  }
  return Quantize(sheet);
}

}  // namespace vorlash::tools
