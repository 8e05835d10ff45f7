// Small geometry helpers shared by the drawings.
#pragma once

#include <algorithm>
#include <cmath>

namespace vorlash::tools {

constexpr double kPi = 3.14159265358979323846;

inline double Square(double v) { return v * v; }

// Hermite ease between two edges, 0 below e0 and 1 above e1.
inline double Smoothstep(double e0, double e1, double x) {
  double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

struct Point {
  double x;
  double y;
};

inline Point Rotate(Point p, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

inline double Length(Point p) { return std::hypot(p.x, p.y); }

// Distance in radians from `angle` to the nearest multiple of `period`.
inline double AngleToNearest(double angle, double period) {
  double a = std::fmod(angle, period);
  if (a < 0) a += period;
  return std::min(a, period - a);
}

}  // namespace vorlash::tools
