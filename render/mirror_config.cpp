#include "render/mirror_config.h"

#include <cmath>

namespace vorlash {


void BuildMirrorConfig(MirrorConfig* config, float wedgeAngle) {
  config->wedgeAngle = wedgeAngle;

  // The fewest wedges that reach around, accepting a shortfall of half a degree.
  const double q = 360.0 / static_cast<double>(wedgeAngle);
  int32_t count = static_cast<int32_t>(q);
  if (360.0 - static_cast<double>(count) * static_cast<double>(wedgeAngle) > 0.5) ++count;
  config->wedgeCount = count;

  // Outer corners at radius 4: straight below the centre, and one wedge on.
  // The angle is a float constant too, which puts A at x = -0.0000152.
  const double angleA = static_cast<double>(4.712385f);
  const float ax = static_cast<float>(4.0 * std::cos(angleA));
  const float ay = static_cast<float>(4.0 * std::sin(angleA));
  const double theta = (static_cast<double>(wedgeAngle) + 270.0) * static_cast<double>(kDegreesToRadians);
  const float bx = static_cast<float>(4.0 * std::cos(theta));
  const float by = static_cast<float>(4.0 * std::sin(theta));
  const float dx = ax - bx;
  const float dy = ay - by;
  config->edgeLength = std::sqrt(dx * dx + dy * dy);

  config->clipPlane0[0] = 1.0;
  config->clipPlane0[1] = 0.0;
  config->clipPlane0[2] = 0.0;
  config->clipPlane0[3] = 0.0;

  const double phi = (static_cast<double>(wedgeAngle) + 270.0 - 90.0) * static_cast<double>(kDegreesToRadians);
  config->clipPlane1[0] = std::cos(phi);
  config->clipPlane1[1] = std::sin(phi);
  config->clipPlane1[2] = 0.0;
  config->clipPlane1[3] = 0.0;
}

}  // namespace vorlash
