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

// Degrees to radians, with the factor the geometry has always used. It is a
// float: the wedges' edge lengths and planes have always come from its
// single-precision value, 0.0174532793..., widened for the trigonometry.
constexpr float kDegreesToRadians = 0.01745328f;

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
