#include <gtest/gtest.h>

#include <cmath>

#include "render/mirror_config.h"
#include "render/runtime_random.h"

namespace vorlash {
namespace {

TEST(MirrorConfig, TheEightConfigurations) {
  struct Row {
    int count;
    float angle;
    float edge;
    double plane1x, plane1y;
  };
  const Row rows[] = {
      {10, 36.0f, 2.472135f, -0.809019, -0.587783},
      {12, 30.0f, 2.070552f, -0.866027, -0.499998},
      {14, 25.714285f, 1.780167f, -0.900970, -0.433881},
      {16, 22.5f, 1.560722f, -0.923881, -0.382681},
      {18, 20.0f, 1.389185f, -0.939694, -0.342018},
      {20, 18.0f, 1.251476f, -0.951057, -0.309015},
      {22, 16.363636f, 1.138519f, -0.959494, -0.281730},
      {24, 15.0f, 1.044210f, -0.965926, -0.258817},
  };
  for (int k = 0; k < 8; ++k) {
    MirrorConfig c{};
    BuildMirrorConfig(&c, static_cast<float>(360.0 / (10 + 2 * k)));
    EXPECT_EQ(c.wedgeCount, rows[k].count) << k;
    EXPECT_FLOAT_EQ(c.wedgeAngle, rows[k].angle) << k;
    EXPECT_NEAR(c.edgeLength, rows[k].edge, 2e-6) << k;
    EXPECT_NEAR(c.clipPlane1[0], rows[k].plane1x, 1.5e-6) << k;
    EXPECT_NEAR(c.clipPlane1[1], rows[k].plane1y, 1.5e-6) << k;
    EXPECT_EQ(c.clipPlane1[2], 0.0);
    EXPECT_EQ(c.clipPlane1[3], 0.0);
    const double plane0[4] = {1, 0, 0, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.clipPlane0[i], plane0[i]);
  }
}

TEST(MirrorConfig, WedgeCountAcceptsHalfADegreeShort) {
  const std::pair<float, int> cases[] = {
      {25.0f, 15}, {24.0f, 15}, {23.99f, 15}, {23.9f, 16}, {27.65625f, 13}, {22.5f, 16},
      {17.34375f, 21}, {30.9375f, 12}, {360.0f, 1}, {0.5f, 720},
  };
  for (const auto& [angle, count] : cases) {
    MirrorConfig c{};
    BuildMirrorConfig(&c, angle);
    EXPECT_EQ(c.wedgeCount, count) << angle;
  }
}

TEST(RuntimeRandom, WindowsRuntimeSequenceAndRange) {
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
