// Wedge geometries of the kaleidoscope and the eased change between them.
#pragma once

#include <cstdint>

namespace vorlash {

struct MirrorConfig {
  float wedgeAngle;     // degrees
  int32_t wedgeCount;
  float edgeLength;     // outer chord at radius 4
  double clipPlane0[4];
  double clipPlane1[4];
};

// Degrees to radians, with the factor the geometry has always used.
constexpr double kDegreesToRadians = 0.01745328;

void BuildMirrorConfig(MirrorConfig* config, float wedgeAngle);

struct MirrorTransition {
  bool running;
  float startAngle;
  float targetAngle;
  float startTime;
  float duration;
  MirrorConfig inBetween;
};

inline double Smoothstep(double x) { return x * x * (3.0 - 2.0 * x); }

}  // namespace vorlash
