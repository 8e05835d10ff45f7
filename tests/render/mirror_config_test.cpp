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

// The eight wedge geometries to six places, and each edge length exactly as
// single-precision arithmetic gives it. The degree factor and A's angle are
// float constants: taken as doubles, every edge is 1 to 2e-6 too long. A build
// that keeps floats at x87 precision puts three edges one step off.
TEST(MirrorConfig, TheEightConfigurationsInSinglePrecision) {
  struct Row {
    double edge;
    float edgeExact;
    double plane1x, plane1y;
  };
  const Row rows[] = {
      {2.472135, 0x1.3c6eecp+1f, -0.809019, -0.587783},
      {2.070552, 0x1.0907d6p+1f, -0.866027, -0.499998},
      {1.780167, 0x1.c7b906p+0f, -0.900970, -0.433881},
      {1.560722, 0x1.8f8b82p+0f, -0.923881, -0.382681},
      {1.389185, 0x1.63a1a8p+0f, -0.939694, -0.342018},
      {1.251476, 0x1.4060bap+0f, -0.951057, -0.309015},
      {1.138519, 0x1.2375f8p+0f, -0.959494, -0.281730},
      {1.044210, 0x1.0b5154p+0f, -0.965926, -0.258817},
  };
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    MirrorConfig c{};
    BuildMirrorConfig(&c, static_cast<float>(360.0 / (10 + 2 * k)));
    EXPECT_NEAR(c.edgeLength, rows[k].edge, 6e-7);
    EXPECT_EQ(c.edgeLength, rows[k].edgeExact);
    EXPECT_NEAR(c.clipPlane1[0], rows[k].plane1x, 5e-7);
    EXPECT_NEAR(c.clipPlane1[1], rows[k].plane1y, 5e-7);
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
