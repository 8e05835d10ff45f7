// Births, lives and wrap-arounds of the disc sprites on a clock the test sets.
#include <cmath>
#include <vector>

#include "render/gl_headers.h"
#include "render/mirror_config.h"
#include "tests/effect/effect_fixture.h"

namespace vorlash::testing {
namespace {

using SpriteTest = EffectTest;

TEST_F(SpriteTest, RespawnFollowsTheRegime) {
  struct Case {
    const char* name;
    bool uniform, randomImages;
    float spin;
  } cases[] = {
      {"uniform", true, true, 1000.0f},
      {"uniform, slow spin floored", true, false, 300.0f},
      {"individual, random images", false, true, 1400.0f},
      {"individual, effect's image", false, false, 1400.0f},
      {"individual, slow spin floored", false, true, 200.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    effect->uniformSprites = c.uniform;
    effect->randomImages = c.randomImages;
    effect->spin = c.spin;
    effect->size = 0.6f;
    effect->aspect = 0.37f;
    effect->imageIndex = 5;
    renderer->time = 50.0f;
    DiscSprite& sprite = effect->sprites[3];
    sprite.phase = 0.25f;

    DrawPlan plan(77);
    const ExpectedBirth b = PlanRespawn(plan, c.uniform, c.randomImages, c.spin, 0.6f, 5);
    sprite.Respawn(*effect);

    EXPECT_EQ(sprite.birthTime, 42.0f);
    EXPECT_FLOAT_EQ(sprite.spin, b.spin);
    EXPECT_GE(sprite.spin, 720.0f);
    EXPECT_FLOAT_EQ(sprite.scale, b.scale);
    EXPECT_EQ(sprite.imageIndex, b.image);
    EXPECT_EQ(sprite.halfHeight, 0.37f);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(sprite.color[k], b.grey);
    EXPECT_FLOAT_EQ(sprite.color[3], b.alpha);
    EXPECT_FLOAT_EQ(sprite.position.y, b.y);
    EXPECT_FLOAT_EQ(sprite.position.z, b.z);
    EXPECT_TRUE(plan.GeneratorCaughtUp());
  }
  // Both slow cases land exactly on the floor.
  effect->uniformSprites = true;
  effect->spin = 719.99f;
  effect->sprites[3].Respawn(*effect);
  EXPECT_EQ(effect->sprites[3].spin, 720.0f);
}

TEST_F(SpriteTest, CellComesFromTheDiscsTextureSize) {
  struct Case {
    uint32_t width, height;
    int32_t image;
    float u, w, h;
  } cases[] = {
      {512, 64, 3, 0.375f, 0.125f, 1.0f},
      {512, 64, 7, 0.875f, 0.125f, 1.0f},
      {1024, 128, 5, 0.3125f, 0.0625f, 0.5f},
      // A texture one texel wide or high still has a size to cut from.
      {1, 64, 0, 0.0f, 64.0f, 1.0f},
      {512, 1, 3, 0.375f, 0.125f, 64.0f},
      // A failed load leaves no size: the whole texture, no division by zero.
      {0, 64, 3, 0.0f, 1.0f, 1.0f},
      {512, 0, 3, 0.0f, 1.0f, 1.0f},
      {0, 0, 7, 0.0f, 1.0f, 1.0f},
  };
  ASSERT_NE(effect->textures, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " image " << c.image);
    effect->textures->discs.width = c.width;
    effect->textures->discs.height = c.height;
    effect->uniformSprites = true;
    effect->imageIndex = c.image;
    DiscSprite& sprite = effect->sprites[0];
    sprite.Respawn(*effect);
    EXPECT_FLOAT_EQ(sprite.cellU, c.u);
    EXPECT_EQ(sprite.cellV, 0.0f);
    EXPECT_FLOAT_EQ(sprite.cellWidth, c.w);
    EXPECT_FLOAT_EQ(sprite.cellHeight, c.h);
  }
}

// A drift that only counts steps, so wraps can be counted without draws.
void HoldDrift(DiscEffect* effect) {
  effect->driftLength = 100;
  effect->driftStep = 5;
  effect->sizeDelta = effect->spinDelta = effect->aspectDelta = 0.0f;
}

// Twelve wedges (the start configuration): the outer chord at radius 4.
constexpr float kEdge12 = 2.070552f;
constexpr float kEdge24 = 1.044210f;

TEST_F(SpriteTest, WrapsOnlyAbovePhaseOne) {
  HoldDrift(effect);
  effect->uniformSprites = true;
  effect->spinFrom = 1000.0f;  // held there by the drift
  DiscSprite& sprite = effect->sprites[10];
  sprite.birthTime = 10.0f;
  sprite.spin = 900.0f;

  // A whole life on: at the far end of its path, turned through its spin.
  renderer->time = 42.0f;
  sprite.Update(*effect);
  EXPECT_EQ(sprite.phase, 1.0f);
  EXPECT_EQ(effect->driftStep, 5);
  EXPECT_EQ(sprite.birthTime, 10.0f);
  EXPECT_NEAR(sprite.position.x, 2.0f * kEdge12, 1e-5);
  EXPECT_FLOAT_EQ(sprite.angle, 900.0f);

  // Just past it: a new life with the effect's spin, born where the old one ended.
  renderer->time = 42.004f;
  sprite.Update(*effect);
  EXPECT_EQ(effect->driftStep, 6);
  EXPECT_GT(sprite.phase, 0.0f);
  EXPECT_LT(sprite.phase, 0.001f);
  EXPECT_NEAR(sprite.birthTime, 42.0f, 1e-4);
  EXPECT_NEAR(sprite.position.x, -kEdge12, 1e-2);
  EXPECT_EQ(sprite.spin, 1000.0f);

  // A quarter into that life: a quarter of the way along 3 chords from -1 chord.
  renderer->time = sprite.birthTime + 8.0f;
  sprite.Update(*effect);
  EXPECT_FLOAT_EQ(sprite.phase, 0.25f);
  EXPECT_NEAR(sprite.position.x, -0.25f * kEdge12, 1e-5);
  EXPECT_FLOAT_EQ(sprite.angle, 250.0f);
}

TEST_F(SpriteTest, LongStallWrapsOnce) {
  HoldDrift(effect);
  effect->uniformSprites = true;
  DiscSprite& sprite = effect->sprites[10];
  sprite.birthTime = 10.0f;
  renderer->time = 10.0f + 32.0f * 3.5f;

  DrawPlan plan(99);
  PlanRespawn(plan, true, true, effect->spin, effect->size, effect->imageIndex);
  sprite.Update(*effect);

  EXPECT_EQ(sprite.phase, 0.5f);
  EXPECT_EQ(effect->driftStep, 6);
  EXPECT_EQ(sprite.birthTime, renderer->time - 16.0f);
  EXPECT_TRUE(plan.GeneratorCaughtUp());
}

TEST_F(SpriteTest, WrapStepsDriftBeforeRespawn) {
  // Halfway through an eased transition: the respawned sprite must see the
  // values of the step its own wrap takes, not the stale ones.
  effect->uniformSprites = true;
  effect->driftLength = 10;
  effect->driftStep = 4;
  effect->sizeFrom = 0.2f;
  effect->sizeDelta = 0.4f;
  effect->spinFrom = 800.0f;
  effect->spinDelta = 400.0f;
  effect->aspectFrom = 0.1f;
  effect->aspectDelta = 0.2f;
  effect->size = 0.9f;
  effect->spin = 100.0f;
  effect->aspect = 0.5f;
  DiscSprite& sprite = effect->sprites[20];
  sprite.birthTime = 0.0f;
  renderer->time = 33.0f;
  sprite.Update(*effect);
  EXPECT_EQ(effect->driftStep, 5);
  EXPECT_FLOAT_EQ(sprite.scale, 0.2f + 0.5f * 0.4f + 0.25f);
  EXPECT_FLOAT_EQ(sprite.spin, 1000.0f);
  EXPECT_FLOAT_EQ(sprite.halfHeight, 0.2f);

  // A wrap that begins a transition: the new regime and image count at once.
  const uint32_t seed = FindSeed([](DrawPlan& p) {
    const ExpectedTransition t = PlanTransition(p, 0.3f, 400.0f, 0.2f);
    return t.uniform && t.image != 2;
  });
  ASSERT_NE(seed, 0u);
  ResetDrift(0.3f, 400.0f, 0.2f);
  effect->uniformSprites = false;
  effect->imageIndex = 2;
  DrawPlan plan(seed);
  const ExpectedTransition t = PlanTransition(plan, 0.3f, 400.0f, 0.2f);
  sprite.birthTime = 0.0f;
  renderer->time = 40.0f;
  sprite.Update(*effect);
  EXPECT_EQ(sprite.imageIndex, t.image);
  EXPECT_EQ(sprite.spin, 720.0f);  // the effect's 400, floored
  EXPECT_FLOAT_EQ(sprite.scale, 0.3f + 0.25f);
}

TEST_F(SpriteTest, EdgeLengthIsReadBeforeTheWrap) {
  const uint32_t seed = FindSeed([](DrawPlan& p) {
    return PlanTransition(p, 0.3f, 400.0f, 0.2f).mirror == 7;
  });
  ASSERT_NE(seed, 0u);
  ResetDrift(0.3f, 400.0f, 0.2f);
  DiscSprite& wrapping = effect->sprites[0];
  DiscSprite& later = effect->sprites[1];
  wrapping.birthTime = 0.0f;
  later.birthTime = 10.0f;
  renderer->time = 40.0f;

  DrawPlan plan(seed);
  wrapping.Update(*effect);
  later.Update(*effect);

  EXPECT_EQ(renderer->currentConfig, &renderer->configs[7]);
  EXPECT_FLOAT_EQ(wrapping.phase, 0.25f);
  EXPECT_NEAR(wrapping.position.x, -0.25f * kEdge12, 1e-5);
  EXPECT_FLOAT_EQ(later.phase, 0.9375f);
  EXPECT_NEAR(later.position.x, 1.8125f * kEdge24, 1e-5);
}

TEST_F(SpriteTest, FirstAndLastSpriteWrapTogether) {
  // Start ran at time 0; frames every tenth of a second, off the exact life boundaries.
  int wraps0 = 0, wraps99 = 0;
  for (int k = 0; k <= 700; ++k) {
    float before[kDiscSpriteCount];
    for (int i = 0; i < kDiscSpriteCount; ++i) before[i] = effect->sprites[i].phase;
    renderer->time = static_cast<float>(0.001 + 0.1 * k);
    effect->Animate();
    const bool wrapped0 = effect->sprites[0].phase < before[0];
    const bool wrapped99 = effect->sprites[99].phase < before[99];
    wraps0 += wrapped0;
    wraps99 += wrapped99;
    if (k == 0) {
      EXPECT_TRUE(wrapped99) << "sprite 99 is born at the end of a life";
      EXPECT_FALSE(wrapped0);
      // The first wrap of the run begins the first transition.
      EXPECT_EQ(effect->driftStep, 0);
      EXPECT_GE(effect->driftLength, 1);
    } else {
      EXPECT_EQ(wrapped0, wrapped99) << "frame " << k;
    }
    for (int i = 0; i < kDiscSpriteCount; ++i) {
      ASSERT_GE(effect->sprites[i].phase, 0.0f);
      ASSERT_LE(effect->sprites[i].phase, 1.0f);
    }
  }
  EXPECT_EQ(wraps0, 2);
  EXPECT_EQ(wraps99, 3);
  EXPECT_NEAR(effect->sprites[99].birthTime, effect->sprites[0].birthTime, 1e-3);
  EXPECT_TRUE(effect->randomImages);
}

// One sprite's quad, drawn as the wedge draws its hundred.
void DrawSprite(const DiscSprite& sprite) {
  SpriteVertex corners[4];
  sprite.WriteQuad(corners);
  BindSpriteQuads(corners, 1, GlBufferApi(), nullptr);
  DrawBoundSpriteQuads(1);
  ReleaseSpriteQuads(corners, 1, GlBufferApi());
}

// A cleared frame with only what draw draws, seen from the renderer's eye.
template <typename Draw>
void DrawAlone(Draw draw) {
  glClear(GL_COLOR_BUFFER_BIT);
  glLoadIdentity();
  gluLookAt(0.0, 0.0, 5.5, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
  draw();
  glFinish();
}

TEST_F(SpriteTest, QuadFacesTheCameraTurnedAndGrown) {
  // Plain colour, culling as the wedges have it: a quad wound the wrong way vanishes.
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  DiscSprite sprite = effect->sprites[0];
  sprite.position = {0.0f, 0.0f, 0.0f};
  sprite.angle = 90.0f;
  sprite.scale = 1.0f;
  sprite.halfHeight = 0.25f;
  for (float& c : sprite.color) c = 1.0f;

  // 64 pixels span 11 units at z = 0: one unit is about 5.8 pixels.
  struct Case {
    float phase;
    int x, y;
    bool lit;
  } cases[] = {
      {0.0f, 32, 36, true},   // 0.7 up: inside the turned quad's long side
      {0.0f, 36, 32, false},  // 0.7 right: beyond its half-height of 0.25
      {0.0f, 32, 40, false},  // 1.4 up: beyond its half-width of 1
      {1.0f, 32, 40, true},   // grown to 1.5 by the end of its life
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "phase " << c.phase << " at " << c.x << "," << c.y);
    sprite.phase = c.phase;
    DrawAlone([&] { DrawSprite(sprite); });
    const uint32_t pixel = context->PixelAt(c.x, c.y);
    EXPECT_EQ(pixel >> 8 != 0, c.lit) << std::hex << pixel;
  }
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1);
}

TEST_F(SpriteTest, DrawsItsCellTurnedCounterClockwiseInItsColourAndDepth) {
  // Two 64 x 64 cells: the first opaque on its left half and its bottom
  // eighth, the second in its top right quarter.
  std::vector<unsigned char> texels(128 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) texels[y * 128 + x] = (x < 64 ? x < 32 || y >= 56 : x >= 96 && y < 32) ? 255 : 0;
  GLuint discs = 0;
  glGenTextures(1, &discs);
  glBindTexture(GL_TEXTURE_2D, discs);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 128, 64, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
  // The state the wedges draw sprites under.
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glClearColor(0, 0, 0, 1);

  DiscSprite sprite = effect->sprites[0];
  sprite.position = {0.0f, 0.0f, 0.0f};
  sprite.scale = 2.0f;
  sprite.halfHeight = 1.0f;
  sprite.cellV = 0.0f;
  sprite.cellWidth = 0.5f;
  sprite.cellHeight = 1.0f;
  const float colour[4] = {0.8f, 0.8f, 0.8f, 0.5f};
  for (int k = 0; k < 4; ++k) sprite.color[k] = colour[k];

  // Points in the sprite's own units as they show at z = 0 (about 11.6 pixels each).
  struct Point {
    float x, y;
  };
  const Point upperLeft{-0.5f, 0.5f}, upperRight{0.5f, 0.5f};
  const Point lowerLeft{-0.5f, -0.5f}, lowerRight{0.5f, -0.5f};
  const Point farLeft{-1.3f, 0.5f};  // beyond the half-width of 1, unless nearer or grown
  const Point bottomStrip{0.5f, -0.85f};
  // Just beyond each corner, where a corner pulled towards the camera would reach.
  const Point pastLowerLeft{-1.1f, -1.05f}, pastUpperLeft{-1.1f, 1.05f};
  const Point pastLowerRight{1.05f, -1.1f}, pastUpperRight{1.1f, 1.05f};
  struct Case {
    int cell;
    float angle, z, phase;
    std::vector<Point> lit, dark;
  } cases[] = {
      {0, 0.0f, 0.0f, 0.0f, {upperLeft, lowerLeft, bottomStrip},
       {upperRight, lowerRight, farLeft, pastLowerLeft, pastUpperLeft, pastLowerRight}},
      {0, 90.0f, 0.0f, 0.0f, {lowerLeft, lowerRight}, {upperLeft, upperRight}},
      {1, 0.0f, 0.0f, 0.0f, {upperRight}, {upperLeft, lowerLeft, lowerRight, pastUpperRight, {-0.8f, 0.8f}}},
      {1, 90.0f, 0.0f, 0.0f, {upperLeft}, {upperRight, lowerLeft, lowerRight}},
      {0, 0.0f, 2.0f, 0.0f, {farLeft, lowerLeft}, {upperRight}},
      // At the end of its life it has grown by half, both ways.
      {0, 0.0f, 0.0f, 1.0f, {farLeft, {-0.5f, -1.3f}}, {{-2.0f, 0.5f}, upperRight}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cell " << c.cell << " at " << c.angle << " degrees, z " << c.z
                                      << ", phase " << c.phase);
    sprite.cellU = 0.5f * c.cell;
    sprite.angle = c.angle;
    sprite.position.z = c.z;
    sprite.phase = c.phase;
    DrawAlone([&] { DrawSprite(sprite); });
    auto pixel = [&](const Point& p) {
      const float perUnit = 2.0f * 32.0f / 5.5f;
      return context->PixelAt(static_cast<int>(32.0f + p.x * perUnit), static_cast<int>(32.0f + p.y * perUnit));
    };
    for (const Point& p : c.lit) {
      const uint32_t rgba = pixel(p);
      // Grey 0.8 at half opacity over black.
      for (int shift : {24, 16, 8})
        EXPECT_NEAR(static_cast<int>(rgba >> shift & 0xff), 102, 2) << p.x << "," << p.y << std::hex << " " << rgba;
    }
    for (const Point& p : c.dark) EXPECT_EQ(pixel(p) >> 8, 0u) << p.x << "," << p.y;
  }
  glDeleteTextures(1, &discs);
}

TEST_F(SpriteTest, BatchDrawsTheQuadsAskedForAndLeavesTheLastCornerCurrent) {
  const GlBufferApi buffers = LoadGlBufferApi(GlTestContext::Functions());
  ASSERT_TRUE(buffers.Available()) << "the test context has OpenGL 1.5";
  struct Case {
    const char* name;
    GlBufferApi api;
  } cases[] = {{"client arrays", GlBufferApi()}, {"buffer object", buffers}};
  // The name the batch makes, and a word after it that it must leave alone.
  GLuint buffer[2] = {0, 0x5a5a5a5au};
  for (const Case& c : cases) {
  SCOPED_TRACE(c.name);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glClearColor(0, 0, 0, 1);
  // Five small quads in a row, each in a colour of its own; the batch is asked for four.
  const float x[5] = {-4.0f, -2.0f, 0.0f, 2.0f, 4.0f};
  const float rgb[5][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}};
  SpriteVertex corners[20];
  for (int q = 0; q < 5; ++q) {
    DiscSprite sprite = effect->sprites[0];
    sprite.position = {x[q], 0.0f, 0.0f};
    sprite.angle = 0.0f;
    sprite.phase = 0.0f;
    sprite.scale = 0.4f;
    sprite.halfHeight = 1.0f;
    for (int k = 0; k < 3; ++k) sprite.color[k] = rgb[q][k];
    sprite.color[3] = 1.0f;
    sprite.WriteQuad(&corners[4 * q]);
  }
  DrawAlone([&] {
    BindSpriteQuads(corners, 4, c.api, &buffer[0]);
    if (c.api.Available()) {
      // The buffer holds the four quads asked for, no more.
      EXPECT_EQ(GlTestContext::BoundArrayBufferBytes(), static_cast<int>(16 * sizeof(SpriteVertex)));
    }
    DrawBoundSpriteQuads(4);
    ReleaseSpriteQuads(corners, 4, c.api);
  });
  const float perUnit = 32.0f / 5.5f;
  auto at = [&](float ux) { return context->PixelAt(static_cast<int>(32.0f + ux * perUnit), 32) >> 8; };
  EXPECT_EQ(at(x[0]), 0xFF0000u) << "the first quad";
  EXPECT_EQ(at(x[3]), 0xFFFF00u) << "the fourth quad";
  EXPECT_EQ(at(x[4]), 0u) << "a fifth quad beyond the count";

  // What stays current is the fourth quad's last corner, not the array's end.
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[0], 1.0f);
  EXPECT_EQ(colour[1], 1.0f);
  EXPECT_EQ(colour[2], 0.0f);
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  GLint bound = -1;
  glGetIntegerv(kGlArrayBufferBinding, &bound);
  EXPECT_EQ(bound, 0) << "no buffer left bound";

  // A batch of one quad leaves its corner's colour current too.
  glColor4f(0.0f, 0.0f, 0.0f, 0.0f);
  ReleaseSpriteQuads(&corners[4], 1, c.api);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[1], 1.0f);
  }
  EXPECT_NE(buffer[0], 0u) << "the buffer object path made its buffer";
  EXPECT_EQ(buffer[1], 0x5a5a5a5au) << "one name, in one word";
}

TEST_F(SpriteTest, WedgeDrawsEverySpriteInArrayOrder) {
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glClearColor(0, 0, 0, 1);
  // All out of sight but the first, the last, and two that overlap.
  for (int i = 0; i < kDiscSpriteCount; ++i) {
    DiscSprite& s = effect->sprites[i];
    s.position = {100.0f, 0.0f, 0.0f};
    s.angle = 0.0f;
    s.phase = 0.0f;
    s.scale = 0.4f;
    s.halfHeight = 1.0f;
    for (float& c : s.color) c = 1.0f;
  }
  auto place = [&](int i, float x, float y, float r, float g, float b) {
    effect->sprites[i].position = {x, y, 0.0f};
    effect->sprites[i].color[0] = r;
    effect->sprites[i].color[1] = g;
    effect->sprites[i].color[2] = b;
  };
  place(0, -3.0f, 0.0f, 1, 0, 0);
  place(99, 3.0f, 0.0f, 0, 0, 1);
  place(40, 0.0f, 0.0f, 1, 1, 0);
  place(41, 0.0f, 0.0f, 0, 1, 0);
  DrawAlone([&] { effect->DrawWedge(); });
  const float perUnit = 32.0f / 5.5f;
  auto at = [&](float x) { return context->PixelAt(static_cast<int>(32.0f + x * perUnit), 32) >> 8; };
  EXPECT_EQ(at(-3.0f), 0xFF0000u) << "the first sprite";
  EXPECT_EQ(at(3.0f), 0x0000FFu) << "the last sprite";
  EXPECT_EQ(at(0.0f), 0x00FF00u) << "a later sprite covers an earlier one";
}

}  // namespace
}  // namespace vorlash::testing
