// Each layer of the backdrop on its own, in real frames: masks the test
// makes show where each layer lies, which way and how fast it turns, and
// what colour and opacity it has. Expected pixels come from the layer's
// placement in the scene (the camera 5.5 units from the plane z = 0, a
// vertical field of 90 degrees), not from the code that draws it.
#include <cmath>
#include <functional>
#include <vector>

#include "render/gl_headers.h"
#include "tests/effect/effect_fixture.h"
#include "textures/resource_lookup.h"

namespace vorlash::testing {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr double kPi = 3.14159265358979323846;

bool NoResources(const char*, ResourceBytes*) { return false; }

struct Rgb {
  double r, g, b;
};

class LayerTest : public EffectTest {
 protected:
  void SetUp() override {
    context = std::make_unique<GlTestContext>(kWidth, kHeight);
    ASSERT_TRUE(context->ok());
    SetResourceLookup(&NoResources);
    Rebuild(1000, kWidth, kHeight);
    clear_ = Mask(1, 1, [](int, int) { return 0; });
    effect->textures->discs.textureName = clear_;
    effect->textures->clouds.textureName = clear_;
    effect->textures->logo.textureName = clear_;
  }

  // An alpha mask sampled without filtering, repeating, top row first.
  static GLuint Mask(int w, int h, const std::function<int(int x, int y)>& alpha) {
    std::vector<unsigned char> texels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) texels[static_cast<size_t>(y) * w + x] = static_cast<unsigned char>(alpha(x, y));
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, w, h, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return name;
  }

  void Frame(int64_t ms) {
    g_testCounterMs = ms;
    ASSERT_TRUE(renderer->RenderFrame(FrameFlagMirrors));
    glFinish();
  }

  Rgb Pixel(int x, int y) const {
    const uint32_t p = context->PixelAt(x, y);
    return {static_cast<double>(p >> 24), static_cast<double>(p >> 16 & 0xff),
            static_cast<double>(p >> 8 & 0xff)};
  }

  std::vector<Rgb> Pixels(const std::vector<std::pair<int, int>>& at) const {
    std::vector<Rgb> out;
    for (const auto& [x, y] : at) out.push_back(Pixel(x, y));
    return out;
  }

  // The point of the plane at distance 5.5 + depth from the camera that the
  // centre of pixel (x, y) shows.
  static void World(int x, int y, double depth, double* wx, double* wy) {
    const double unitsPerPixel = (5.5 + depth) / (kHeight / 2.0);
    *wx = (x + 0.5 - kWidth / 2.0) * unitsPerPixel;
    *wy = (y + 0.5 - kHeight / 2.0) * unitsPerPixel;
  }

  static void Turn(double degrees, double* x, double* y) {
    const double a = degrees * kPi / 180.0;
    const double rx = *x * std::cos(a) - *y * std::sin(a);
    const double ry = *x * std::sin(a) + *y * std::cos(a);
    *x = rx;
    *y = ry;
  }

  GLuint clear_ = 0;
};

void ExpectNear(const Rgb& got, const Rgb& want, double tolerance, const std::string& where) {
  EXPECT_NEAR(got.r, want.r, tolerance) << where;
  EXPECT_NEAR(got.g, want.g, tolerance) << where;
  EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

// A 64-unit square 10 units behind the plane, black along its top edge and
// (0.75, 0.75, 1) along its bottom one, turning 8 degrees a second
// counter-clockwise.
TEST_F(LayerTest, GradientColourDepthTurnAndSpeed) {
  for (int64_t ms : {0, 5000, 11250, 30000}) {
    SCOPED_TRACE(::testing::Message() << ms << " ms");
    Frame(ms);
    const double turn = 8.0 * ms / 1000.0;
    for (int y = 10; y < kHeight; y += 70) {
      for (int x = 10; x < kWidth; x += 95) {
        double wx, wy;
        World(x, y, 10.0, &wx, &wy);
        Turn(-turn, &wx, &wy);
        const double f = (32.0 - wy) / 64.0;
        ExpectNear(Pixel(x, y), {f * 191.25, f * 191.25, f * 255.0}, 2.0,
                   std::to_string(x) + "," + std::to_string(y));
      }
    }
  }
  // A second frame after the scene left culling on still shows the square.
  Frame(30040);
  EXPECT_GT(Pixel(kWidth / 2, kHeight / 2).b, 100.0);
}

// Each cloud layer is a square of 7.75 times the long side over the short one,
// turning 1.5 degrees a second, white with its window's opacity, showing its
// window of the clouds texture; the second layer is drawn over the first.
TEST_F(LayerTest, CloudLayersWindowsOpacityTurnAndOrder) {
  // Opaque only in the texture's top half, with a ramp across it, so both
  // directions of the mapping show.
  const GLuint clouds = Mask(64, 64, [](int x, int y) { return y < 32 ? 4 * x : 0; });
  struct Window {
    double alpha, centreU, height;
  };
  struct Case {
    int64_t ms;
    Window first, second;
  } cases[] = {
      {2500, {1.0, 0.5, 1.0}, {0.0, 1.0, 2.0}},
      {5000, {0.0, 0.5, 2.0}, {1.0, 1.0, 1.0}},
      {1250, {0.5, 0.5, std::sqrt(2.0)}, {0.5, 1.0, std::sqrt(0.5)}},
      {62500, {1.0, 0.5, 1.0}, {0.0, 1.0, 2.0}},  // a quarter turn and more
  };
  const double k = 7.75 * kWidth / kHeight;
  std::vector<std::pair<int, int>> points;
  for (int y = 7; y < kHeight; y += 23)
    for (int x = 5; x < kWidth; x += 31) points.emplace_back(x, y);

  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ms << " ms");
    effect->textures->clouds.textureName = clear_;
    Frame(c.ms);
    const std::vector<Rgb> under = Pixels(points);
    effect->textures->clouds.textureName = clouds;
    Frame(c.ms);
    const double turn = 1.5 * c.ms / 1000.0;
    int checked = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      double wx, wy;
      World(points[i].first, points[i].second, 0.0, &wx, &wy);
      Turn(-turn, &wx, &wy);
      const double qx = wx / k, qy = wy / k;  // -1..1 across the square
      Rgb want = under[i];
      bool nearTexelEdge = false;
      for (const Window& w : {c.first, c.second}) {
        const double width = w.height / 4.0;
        const double u = w.centreU - width / 2.0 + (qx + 1.0) / 2.0 * width;
        const double v = 0.5 - w.height / 2.0 + (1.0 - qy) / 2.0 * w.height;
        const double s = u * 64.0, t = v * 64.0;
        if (w.alpha > 0 && (std::fabs(s - std::round(s)) < 0.15 || std::fabs(t - std::round(t)) < 0.15))
          nearTexelEdge = true;
        const int sx = ((static_cast<int>(std::floor(s)) % 64) + 64) % 64;
        const int ty = ((static_cast<int>(std::floor(t)) % 64) + 64) % 64;
        const double a = w.alpha * (ty < 32 ? 4 * sx : 0) / 255.0;
        want = {want.r * (1 - a) + 255 * a, want.g * (1 - a) + 255 * a, want.b * (1 - a) + 255 * a};
      }
      if (nearTexelEdge) continue;
      ++checked;
      ExpectNear(Pixel(points[i].first, points[i].second), want, 3.0,
                 std::to_string(points[i].first) + "," + std::to_string(points[i].second));
    }
    EXPECT_GT(checked, static_cast<int>(points.size()) / 4);
  }
}

// The logo strip: 4 by 0.25 units centred on (5, -5) of the plane, not
// turning, white at 0.3 opacity, the image upright and unmirrored: a mask
// clear only at the end of its top half and the start of its bottom half
// shows each corner's place and texture coordinate.
TEST_F(LayerTest, LogoStripPlacementOrientationAndOpacity) {
  effect->textures->logo.textureName = Mask(64, 8, [](int x, int y) { return (y < 4 ? x >= 48 : x < 8) ? 0 : 255; });
  const GLuint logo = effect->textures->logo.textureName;
  struct Spot {
    double x, y;
    bool lit;
  } spots[] = {
      {3.3, -4.92, true},  {4.7, -4.92, true},   // upper left quarter
      {5.3, -4.92, true},  {6.7, -4.92, false},  // upper right
      {3.8, -5.08, true},  {4.7, -5.08, true},   // lower left
      {3.15, -5.08, false}, {3.15, -4.92, true}, // the left end, below and above
      {6.7, -5.11, true},                        // along the bottom edge, right
      {5.3, -5.08, true},  {6.7, -5.08, true},   // lower right
      {2.8, -5.0, false},  {7.2, -5.08, false},  // beyond either end
      {4.0, -4.8, false},  {6.0, -5.2, false},   // above and below
  };
  for (int64_t ms : {1000, 45000}) {
    SCOPED_TRACE(::testing::Message() << ms << " ms");
    effect->textures->logo.textureName = clear_;
    Frame(ms);
    std::vector<std::pair<int, int>> at;
    for (const Spot& s : spots) {
      const double pixelsPerUnit = (kHeight / 2.0) / 5.5;
      at.emplace_back(static_cast<int>(kWidth / 2.0 + s.x * pixelsPerUnit),
                      static_cast<int>(kHeight / 2.0 + s.y * pixelsPerUnit));
    }
    const std::vector<Rgb> under = Pixels(at);
    effect->textures->logo.textureName = logo;
    Frame(ms);
    for (size_t i = 0; i < at.size(); ++i) {
      const Rgb& g = under[i];
      const Rgb want = spots[i].lit ? Rgb{g.r * 0.7 + 76.5, g.g * 0.7 + 76.5, g.b * 0.7 + 76.5} : g;
      ExpectNear(Pixel(at[i].first, at[i].second), want, 1.5,
                 "spot " + std::to_string(spots[i].x) + "," + std::to_string(spots[i].y));
    }
  }
}

}  // namespace
}  // namespace vorlash::testing
