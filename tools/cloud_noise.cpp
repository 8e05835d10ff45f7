#include "tools/cloud_noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "tools/shape_math.h"

namespace vorlash::tools {

namespace {

// Integer hash of a lattice point; the same seed always gives the same sky.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// Gradient noise on a lattice that wraps after periodX by periodY cells, so
// it tiles whenever the periods divide the picture's size in cells.
double PeriodicGradientNoise(double x, double y, int periodX, int periodY, uint32_t seed) {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  double tx = x - fx, ty = y - fy;
  auto corner = [&](int cx, int cy, double dx, double dy) {
    uint32_t wx = static_cast<uint32_t>(((ix + cx) % periodX + periodX) % periodX);
    uint32_t wy = static_cast<uint32_t>(((iy + cy) % periodY + periodY) % periodY);
    double angle = Hash(wx, wy, seed) * (2.0 * kPi / 4294967296.0);
    return std::cos(angle) * dx + std::sin(angle) * dy;
  };
  double n00 = corner(0, 0, tx, ty);
  double n10 = corner(1, 0, tx - 1, ty);
  double n01 = corner(0, 1, tx, ty - 1);
  double n11 = corner(1, 1, tx - 1, ty - 1);
  double u = Fade(tx), v = Fade(ty);
  double top = n00 + (n10 - n00) * u;
  double bottom = n01 + (n11 - n01) * u;
  return top + (bottom - top) * v;
}

struct Octave {
  int cellSize;  // pixels per lattice cell; divides both 1024 and 256
  double amplitude;
};

// Patches of some 100 to 250 pixels from the two coarse octaves, finer
// detail falling off gently below them.
const Octave kOctaves[] = {
    {256, 0.70}, {128, 1.00}, {64, 0.52}, {32, 0.27}, {16, 0.14}, {8, 0.075}, {4, 0.04}, {2, 0.02},
};

// Fractal sum of the octaves; each octave draws its own lattice.
double Fbm(double x, double y, uint32_t seed) {
  double sum = 0;
  uint32_t octaveSeed = seed;
  for (const Octave& o : kOctaves) {
    sum += o.amplitude * PeriodicGradientNoise(x / o.cellSize, y / o.cellSize,
                                               kCloudsWidth / o.cellSize,
                                               kCloudsHeight / o.cellSize, octaveSeed);
    octaveSeed = octaveSeed * 747796405u + 2891336453u;
  }
  return sum;
}

// Target grey distribution, a skewed bell on 0..1 (density x^(a-1) (1-x)^(b-1));
// its inverse distribution function is the tone curve.
constexpr double kShapeA = 3.3;
constexpr double kShapeB = 2.7;
constexpr int kCurveSteps = 8192;

std::vector<double> TargetDistribution() {
  std::vector<double> cdf(kCurveSteps + 1, 0.0);
  for (int i = 1; i <= kCurveSteps; ++i) {
    double x = (i - 0.5) / kCurveSteps;
    cdf[i] = cdf[i - 1] + std::pow(x, kShapeA - 1) * std::pow(1 - x, kShapeB - 1);
  }
  for (double& c : cdf) c /= cdf.back();
  return cdf;
}

double InverseDistribution(const std::vector<double>& cdf, double q) {
  auto it = std::lower_bound(cdf.begin(), cdf.end(), q);
  if (it == cdf.begin()) return 0.0;
  if (it == cdf.end()) return 1.0;
  size_t i = static_cast<size_t>(it - cdf.begin());
  double span = cdf[i] - cdf[i - 1];
  double t = span > 0 ? (q - cdf[i - 1]) / span : 0.0;
  return (i - 1 + t) / kCurveSteps;
}

}  // namespace

GreyImage DrawCloudsMask() {
  GreyField raw(kCloudsWidth, kCloudsHeight);
  for (int y = 0; y < kCloudsHeight; ++y)
    for (int x = 0; x < kCloudsWidth; ++x) raw.at(x, y) = Fbm(x + 0.5, y + 0.5, 0x1234u);

  // Histogram shaping by rank: a monotone curve that keeps every shape of
  // the noise and gives the greys the wanted spread, darkest texel 0 and
  // brightest 255.
  std::vector<size_t> order(raw.values.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return raw.values[a] < raw.values[b]; });
  std::vector<double> cdf = TargetDistribution();
  GreyField shaped(kCloudsWidth, kCloudsHeight);
  const double last = static_cast<double>(order.size() - 1);
  for (size_t rank = 0; rank < order.size(); ++rank)
    shaped.values[order[rank]] = InverseDistribution(cdf, rank / last);
  return Quantize(shaped);
}

}  // namespace vorlash::tools
