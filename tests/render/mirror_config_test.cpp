#include <gtest/gtest.h>

#include <cmath>

#include "render/mirror_config.h"
#include "render/runtime_random.h"

namespace vorlash {
namespace {

TEST(MirrorConfig, WedgeCountAcceptsHalfADegreeShort) {
  const std::pair<float, int> cases[] = {
      {25.0f, 15}, {24.0f, 15}, {23.99f, 15}, {23.9f, 16}, {27.65625f, 13}, {22.5f, 16},
      {17.34375f, 21}, {30.9375f, 12}, {360.0f, 1}, {0.5f, 720},
      {359.5f, 1},  // exactly half a degree short
  };
  for (const auto& [angle, count] : cases) {
    MirrorConfig c{};
    BuildMirrorConfig(&c, angle);
    EXPECT_EQ(c.wedgeCount, count) << angle;
  }
}

// Drawn while the program starts, before anything seeds the generator.
const int kFirstUnseededDraw = RuntimeRand();

TEST(RuntimeRandom, WindowsRuntimeSequenceAndRange) {
  EXPECT_EQ(kFirstUnseededDraw, 41) << "unseeded, the runtime behaves as after srand(1)";
  RuntimeSrand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int value : expected) EXPECT_EQ(RuntimeRand(), value);
  // The unit scale is the float nearest 1/32767: 2^-15 + 2^-30.
  EXPECT_EQ(static_cast<double>(kUnitRandomScale), std::ldexp(1.0, -15) + std::ldexp(1.0, -30));
  EXPECT_LT(32767 * static_cast<double>(kUnitRandomScale), 1.0);
  RuntimeSrand(12345);
  for (int i = 0; i < 100000; ++i) {
    const int r = RuntimeRand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
}

}  // namespace
}  // namespace vorlash
