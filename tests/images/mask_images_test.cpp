// The three stored images as the saver sees them: loaded from the embedded
// resources by the texture loader and read back from GL level 0. They must
// look as the saver expects, not merely have the right size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "resources/embedded_resources.h"
#include "tests/support/gl_test_context.h"
#include "textures/mask_texture.h"
#include "textures/resource_lookup.h"

#include <GL/gl.h>

namespace vorlash {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Grey {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> texels;
  int at(int x, int y) const { return texels[static_cast<size_t>(y) * width + x]; }
};

struct Loaded {
  bool ok = false;
  MaskTexture record = {};
  Grey level0;
};

Loaded LoadAndReadBack(const char* name) {
  Loaded l;
  l.ok = LoadMaskTexture(&l.record, name);
  if (!l.ok) return l;
  glBindTexture(GL_TEXTURE_2D, l.record.textureName);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  l.level0.width = w;
  l.level0.height = h;
  l.level0.texels.assign(static_cast<size_t>(w) * h, 0);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, l.level0.texels.data());
  return l;
}

class MaskImages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    context_ = new testing::GlTestContext(16, 16);
    SetResourceLookup(FindEmbeddedResource);
    discs_ = new Loaded(LoadAndReadBack("JPEG_DISCS_MASK"));
    clouds_ = new Loaded(LoadAndReadBack("JPEG_CLOUDS_MASK"));
    logo_ = new Loaded(LoadAndReadBack("LOGO_MASK"));
  }
  static void TearDownTestSuite() {
    SetResourceLookup(nullptr);
    delete discs_;
    delete clouds_;
    delete logo_;
    delete context_;
  }
  void SetUp() override {
    ASSERT_TRUE(context_->ok());
    ASSERT_TRUE(discs_->ok && clouds_->ok && logo_->ok);
  }

  static const Grey& discs() { return discs_->level0; }
  static const Grey& clouds() { return clouds_->level0; }
  static const Grey& logo() { return logo_->level0; }

  static testing::GlTestContext* context_;
  static Loaded* discs_;
  static Loaded* clouds_;
  static Loaded* logo_;
};

testing::GlTestContext* MaskImages::context_ = nullptr;
Loaded* MaskImages::discs_ = nullptr;
Loaded* MaskImages::clouds_ = nullptr;
Loaded* MaskImages::logo_ = nullptr;

TEST_F(MaskImages, LoadAsEightBitTexturesOfTheirSizes) {
  struct Case {
    const Loaded* loaded;
    uint32_t width, height;
  };
  for (const Case& c : {Case{discs_, 512, 64}, Case{clouds_, 1024, 256}, Case{logo_, 512, 32}}) {
    EXPECT_EQ(c.loaded->record.bitsPerPixel, 8);
    EXPECT_EQ(c.loaded->record.width, c.width);
    EXPECT_EQ(c.loaded->record.height, c.height);
    EXPECT_NE(c.loaded->record.textureName, 0u);
    EXPECT_EQ(c.loaded->level0.width, static_cast<int>(c.width));
    EXPECT_EQ(c.loaded->level0.height, static_cast<int>(c.height));
  }
}

// ---- discs: eight 64 x 64 cells ------------------------------------------

constexpr int kCell = 64;

// Mean grey of cell k within the ring r0 <= r < r1 about the cell centre, and
// optionally only within `halfWidth` radians of direction `angle`.
double RingMean(const Grey& g, int k, double r0, double r1, double angle = 0,
                double halfWidth = kPi) {
  double sum = 0;
  int count = 0;
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      double dx = x + 0.5 - kCell / 2.0, dy = y + 0.5 - kCell / 2.0;
      double r = std::hypot(dx, dy);
      if (r < r0 || r >= r1) continue;
      double off = std::remainder(std::atan2(dy, dx) - angle, 2 * kPi);
      if (std::fabs(off) > halfWidth) continue;
      sum += g.at(k * kCell + x, y);
      ++count;
    }
  }
  return count ? sum / count : 0;
}

double CellMean(const Grey& g, int k) { return RingMean(g, k, 0, 1e9); }

// The direction, in 0..pi/2, in which a four-fold motif is brightest at radius r.
double BrightestQuarterAngle(const Grey& g, int k, double r) {
  double best = -1, bestAngle = 0;
  for (int step = 0; step < 90; ++step) {
    double a = step * kPi / 180;
    double sum = 0;
    for (int quarter = 0; quarter < 4; ++quarter)
      sum += RingMean(g, k, r - 2, r + 2, a + quarter * kPi / 2, 0.06);
    if (sum > best) {
      best = sum;
      bestAngle = a;
    }
  }
  return bestAngle;
}

TEST_F(MaskImages, DiscCellMeansMatchTheirTable) {
  const double wanted[8] = {36, 61, 113, 74, 36, 61, 105, 74};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(CellMean(discs(), k), wanted[k], 3.0) << "cell " << k;
}

TEST_F(MaskImages, DiscMotifsSitInACentredCircleOnBlack) {
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    const Grey& g = discs();
    // Corners black, and nothing but a faint fringe beyond a radius of 32.
    for (int cx : {0, kCell - 1})
      for (int cy : {0, kCell - 1}) EXPECT_LE(g.at(k * kCell + cx, cy), 2);
    int fringe = 0;
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x)
        if (std::hypot(x + 0.5 - 32, y + 0.5 - 32) > 32.5) fringe = std::max(fringe, g.at(k * kCell + x, y));
    EXPECT_LE(fringe, 8);
    // The edge is soft: the last pixels inside the circle are already dim.
    EXPECT_LT(RingMean(g, k, 29.5, 31), 40.0);
  }
}

TEST_F(MaskImages, DiscMotifsHaveTheirShapes) {
  const Grey& g = discs();
  // Star: arms on the axes, far brighter than the diagonals between them.
  EXPECT_NEAR(BrightestQuarterAngle(g, 0, 18), 0.0, 0.06);
  EXPECT_GT(RingMean(g, 0, 16, 20, 0, 0.08), 2 * RingMean(g, 0, 16, 20, kPi / 4, 0.08));
  // Its twisted form is a pinwheel: the arms turn further the farther out.
  double inner = BrightestQuarterAngle(g, 4, 8), outer = BrightestQuarterAngle(g, 4, 22);
  double turn = std::remainder(outer - inner, kPi / 2);
  EXPECT_GT(std::fabs(turn), 0.3);
  // Soft disc, plain and twisted: nearly white centre, falling off outward.
  for (int k : {1, 5}) {
    SCOPED_TRACE(k);
    EXPECT_GT(RingMean(g, k, 0, 2), 220.0);
    EXPECT_GT(RingMean(g, k, 0, 6), RingMean(g, k, 10, 14));
    EXPECT_GT(RingMean(g, k, 10, 14), RingMean(g, k, 20, 24));
  }
  // Ring, plain and twisted: dark centre, bright band just inside the rim.
  for (int k : {2, 6}) {
    SCOPED_TRACE(k);
    EXPECT_LT(RingMean(g, k, 0, 5), 0.3 * RingMean(g, k, 22, 27));
    EXPECT_GT(RingMean(g, k, 22, 27), 150.0);
  }
  // Breaking wave: the lower half bright, the upper half dark.
  EXPECT_GT(RingMean(g, 3, 14, 28, kPi / 2, kPi / 3), 200.0);
  EXPECT_LT(RingMean(g, 3, 14, 28, -kPi / 2, kPi / 3), 40.0);
  // Its twisted form coils: along any ray, white and dark bands alternate.
  for (double a : {0.0, kPi / 2, kPi, -kPi / 2}) {
    int crossings = 0;
    int previous = -1;
    for (int r = 3; r < 28; ++r) {
      int x = 7 * kCell + 32 + static_cast<int>(std::lround(r * std::cos(a)));
      int y = 32 + static_cast<int>(std::lround(r * std::sin(a)));
      int side = g.at(x, y) > 128 ? 1 : 0;
      if (previous >= 0 && side != previous) ++crossings;
      previous = side;
    }
    EXPECT_GE(crossings, 2) << "ray at " << a;
  }
}

// ---- clouds -----------------------------------------------------------------

TEST_F(MaskImages, CloudGreysHaveTheirSpread) {
  const Grey& g = clouds();
  double sum = 0;
  size_t low = 0, mid = 0, high = 0;
  int lo = 255, hi = 0;
  for (uint8_t v : g.texels) {
    sum += v;
    low += v < 32;
    mid += v >= 128 && v <= 191;
    high += v > 223;
    lo = std::min<int>(lo, v);
    hi = std::max<int>(hi, v);
  }
  const double n = static_cast<double>(g.texels.size());
  EXPECT_NEAR(sum / n, 140.0, 5.0);
  EXPECT_NEAR(100 * mid / n, 45.0, 4.0);
  EXPECT_LT(100 * low / n, 2.0);
  EXPECT_NEAR(100 * high / n, 3.0, 1.5);
  // The whole range is used.
  EXPECT_LE(lo, 8);
  EXPECT_GE(hi, 247);
}

// Mean absolute step between column x and column x + 1 (wrapping), or
// between row y and row y + 1.
double ColumnStep(const Grey& g, int x) {
  double sum = 0;
  for (int y = 0; y < g.height; ++y) sum += std::abs(g.at(x, y) - g.at((x + 1) % g.width, y));
  return sum / g.height;
}

double RowStep(const Grey& g, int y) {
  double sum = 0;
  for (int x = 0; x < g.width; ++x) sum += std::abs(g.at(x, y) - g.at(x, (y + 1) % g.height));
  return sum / g.width;
}

TEST_F(MaskImages, CloudsTileWithoutASeam) {
  const Grey& g = clouds();
  // The seams fall on JPEG block boundaries, so compare them with the other
  // block boundaries inside the picture.
  double columns = 0, rows = 0;
  int columnCount = 0, rowCount = 0;
  for (int x = 7; x < g.width - 1; x += 8, ++columnCount) columns += ColumnStep(g, x);
  for (int y = 7; y < g.height - 1; y += 8, ++rowCount) rows += RowStep(g, y);
  EXPECT_LE(ColumnStep(g, g.width - 1), 1.25 * columns / columnCount);
  EXPECT_LE(RowStep(g, g.height - 1), 1.25 * rows / rowCount);
}

// Correlation of the picture with itself shifted by (dx, dy), wrapping.
double Correlation(const Grey& g, int dx, int dy) {
  double mean = 0;
  for (uint8_t v : g.texels) mean += v;
  mean /= g.texels.size();
  double num = 0, den = 0;
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      double a = g.at(x, y) - mean;
      double b = g.at((x + dx) % g.width, (y + dy) % g.height) - mean;
      num += a * b;
      den += a * a;
    }
  }
  return num / den;
}

TEST_F(MaskImages, CloudsAreSoftWithLargePatches) {
  const Grey& g = clouds();
  EXPECT_GT(Correlation(g, 4, 0), 0.85);   // soft: neighbours alike
  EXPECT_GT(Correlation(g, 0, 4), 0.85);
  EXPECT_GT(Correlation(g, 40, 0), 0.3);   // patches wider than a few dozen texels
  EXPECT_LT(Correlation(g, 512, 0), 0.3);  // but no single blob over the picture
}

// ---- logo -------------------------------------------------------------------

TEST_F(MaskImages, LogoLetteringFillsItsBoxOnBlack) {
  const Grey& g = logo();
  int x0 = g.width, x1 = -1, y0 = g.height, y1 = -1, outside = 0;
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      int v = g.at(x, y);
      if (x < 46 || x > 508 || y < 4 || y > 28) outside = std::max(outside, v);
      if (v >= 128) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  EXPECT_EQ(x0, 46);
  EXPECT_EQ(x1, 508);
  EXPECT_EQ(y0, 4);
  EXPECT_EQ(y1, 28);
  EXPECT_LE(outside, 16);  // soft edges only
}

TEST_F(MaskImages, LogoIsSevenBoldWhiteLetters) {
  const Grey& g = logo();
  // Letters are runs of columns with ink, separated by black columns.
  int letters = 0;
  bool inLetter = false;
  size_t white = 0;
  for (int x = 0; x < g.width; ++x) {
    bool ink = false;
    for (int y = 0; y < g.height; ++y) {
      ink |= g.at(x, y) >= 128;
      white += g.at(x, y) >= 245;
    }
    if (ink && !inLetter) ++letters;
    inLetter = ink;
  }
  EXPECT_EQ(letters, 7);
  // Bold: a good share of the lettering box is solid white.
  EXPECT_GT(white, static_cast<size_t>(0.3 * 463 * 25));
}

}  // namespace
}  // namespace vorlash

