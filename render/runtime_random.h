// The random generator of the Windows C runtime (range 0..32767, the same
// linear congruential sequence for a seed), so that every build draws the
// same pictures from the same seed.
#pragma once

#include <cstdint>

namespace vorlash {

constexpr int kRuntimeRandMax = 32767;

void RuntimeSrand(uint32_t seed);
int RuntimeRand();

// The float nearest to 1/32767 (2^-15 + 2^-30); a draw times it never reaches 1.
constexpr float kUnitRandomScale = 1.0f / 32767.0f;

// One fresh unit random r in [0, 1 - 2^-30], computed in double precision.
inline double UnitRandom() {
  return static_cast<double>(RuntimeRand()) * static_cast<double>(kUnitRandomScale);
}

}  // namespace vorlash
