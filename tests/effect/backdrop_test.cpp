// The backdrop's window arithmetic, and the GL state it leaves for the wedges
// and takes back afterwards, read from a real context.
#include <cmath>
#include <limits>

#include "effect/backdrop.h"
#include "render/gl_buffers.h"
#include "render/gl_headers.h"
#include "tests/effect/effect_fixture.h"
#include "tests/support/gl_test_context.h"

namespace vorlash::testing {
namespace {

TEST(CloudWindowTest, ZoomsFourfoldAndFadesAcrossTheCycle) {
  const float justBelowOne = std::nextafter(1.0f, 0.0f);
  struct Case {
    float phase, centre;
    float alpha, uLeft, vTop, width, height;
  } cases[] = {
      // Start: transparent and widest.
      {0.0f, 0.5f, 0.0f, 0.25f, -0.5f, 0.5f, 2.0f},
      {0.25f, 0.5f, 0.5f, 0.5f - 0.25f * std::sqrt(2.0f) / 2.0f, 0.5f - std::sqrt(2.0f) / 2.0f,
       0.25f * std::sqrt(2.0f), std::sqrt(2.0f)},
      // Halfway the second half's law takes over: opaque, height 1.
      {0.5f, 1.0f, 1.0f, 0.875f, 0.0f, 0.25f, 1.0f},
      {0.75f, 1.0f, 0.5f, 1.0f - 0.125f / std::sqrt(2.0f), 0.5f - 0.5f / std::sqrt(2.0f),
       0.25f / std::sqrt(2.0f), 1.0f / std::sqrt(2.0f)},
      // End: transparent again and narrowest, just before the jump back.
      {justBelowOne, 0.5f, 0.0f, 0.4375f, 0.25f, 0.125f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    const CloudWindow w = ComputeCloudWindow(c.phase, c.centre);
    EXPECT_NEAR(w.alpha, c.alpha, 1e-6);
    EXPECT_NEAR(w.uLeft, c.uLeft, 1e-6);
    EXPECT_NEAR(w.vTop, c.vTop, 1e-6);
    EXPECT_NEAR(w.width, c.width, 1e-6);
    EXPECT_NEAR(w.height, c.height, 1e-6);
    EXPECT_FLOAT_EQ(w.width * 4.0f, w.height);  // square cloud texels
  }
  EXPECT_GT(ComputeCloudWindow(justBelowOne, 0.5f).alpha, 0.0f);
}

TEST(CloudScaleTest, LongSideOverShortSide) {
  struct Case {
    int32_t width, height;
    float scale;
  } cases[] = {
      {800, 600, 7.75f * 4.0f / 3.0f},
      {600, 800, 7.75f * 4.0f / 3.0f},
      {500, 500, 7.75f},
      {640, 0, 7.75f},
      {0, 480, 7.75f},
      {0, 0, 7.75f},
      {1, 300, 7.75f * 300.0f},
      {300, 1, 7.75f * 300.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    const float scale = CloudScale(c.width, c.height);
    EXPECT_TRUE(std::isfinite(scale));
    EXPECT_FLOAT_EQ(scale, c.scale);
    EXPECT_EQ(scale, CloudScale(c.height, c.width)) << "portrait and landscape alike";
  }
  // Sizes where the inverted quotient of a portrait viewport rounds one step
  // away from the landscape one.
  const std::pair<int32_t, int32_t> sides[] = {{600, 1078}, {112, 152}};
  for (const auto& [shorter, longer] : sides) {
    EXPECT_EQ(CloudScale(shorter, longer), CloudScale(longer, shorter)) << shorter << "x" << longer;
  }
}

GLint Integer(GLenum name) {
  GLint v = 0;
  glGetIntegerv(name, &v);
  return v;
}

GLint EnvMode() {
  GLint v = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &v);
  return v;
}

// Without buffer objects the backdrop is drawn one call per attribute; with
// them it is drawn from the frame's one buffer. Both must leave the same state.
enum class BackdropSource { Calls, Buffer };

class BackdropStateTest : public EffectTest, public ::testing::WithParamInterface<BackdropSource> {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    if (GetParam() == BackdropSource::Buffer) {
      renderer->buffers = LoadGlBufferApi(GlTestContext::Functions());
      ASSERT_TRUE(renderer->buffers.Available()) << "the test context has OpenGL 1.5";
    }
  }
};

TEST_P(BackdropStateTest, BeginSceneSetsWedgeStateAndEndSceneTakesItBack) {
  // Names of our own, so the bound texture tells the three apart.
  GLuint names[3];
  glGenTextures(3, names);
  effect->textures->discs.textureName = names[0];
  effect->textures->clouds.textureName = names[1];
  effect->textures->logo.textureName = names[2];
  // A buffer name of the caller's own, which the effect must not take for its buffer.
  GLuint callersBuffer = 0;
  if (GetParam() == BackdropSource::Buffer) renderer->buffers.genBuffers(1, &callersBuffer);

  // Everything the backdrop must set starts out otherwise.
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glDisable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glBindTexture(GL_TEXTURE_2D, 0);

  renderer->time = 30.0f;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const GLint depthBefore = Integer(GL_MODELVIEW_STACK_DEPTH);
  glPushMatrix();  // the renderer's own level
  effect->BeginScene();

  EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), depthBefore + 2);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(static_cast<GLuint>(Integer(GL_TEXTURE_BINDING_2D)), names[0]);
  EXPECT_EQ(EnvMode(), GL_MODULATE);

  // The level left pushed turns the kaleidoscope by -t degrees.
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  const float rad = -30.0f * 3.14159265f / 180.0f;
  EXPECT_NEAR(m[0], std::cos(rad), 1e-5);
  EXPECT_NEAR(m[1], std::sin(rad), 1e-5);
  EXPECT_NEAR(m[4], -std::sin(rad), 1e-5);
  EXPECT_NEAR(m[12], 0.0f, 1e-6);
  EXPECT_NEAR(m[13], 0.0f, 1e-6);

  if (GetParam() == BackdropSource::Buffer) {
    // One buffer holds the frame's every corner, backdrop and sprites, and
    // the arrays read from it from here to EndScene.
    GLint bound = 0;
    glGetIntegerv(kGlArrayBufferBinding, &bound);
    EXPECT_EQ(static_cast<unsigned>(bound), effect->wedgeBuffer);
    EXPECT_NE(effect->wedgeBuffer, callersBuffer);
    // Four backdrop quads and a hundred sprites' quads, four corners each.
    EXPECT_EQ(GlTestContext::BoundArrayBufferBytes(),
              static_cast<int>((4 + 100) * 4 * sizeof(SpriteVertex)));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
  } else {
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  }

  glPopMatrix();  // the renderer restores its level before EndScene
  effect->EndScene();

  EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), depthBefore);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  // Culling and the absent depth test stay for the next frame.
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_EQ(m[0], 1.0f);
  EXPECT_EQ(m[1], 0.0f);
  // No array or buffer is left for whoever draws next.
  for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY}) {
    EXPECT_FALSE(glIsEnabled(array)) << std::hex << array;
  }
  GLint bound = -1;
  glGetIntegerv(kGlArrayBufferBinding, &bound);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(BackdropStateTest, SceneWithoutWedgeImagesLeavesTheLogosLastCornerCurrent) {
  // First as the effect's first scene, then after a scene with a wedge image,
  // whose sprite corner must not carry over.
  for (const bool wedgeBefore : {false, true}) {
    SCOPED_TRACE(wedgeBefore ? "after a wedge image" : "first scene");
    if (wedgeBefore) {
      glPushMatrix();
      effect->BeginScene();
      effect->DrawWedge();
      glPopMatrix();
      effect->EndScene();
    }
    glPushMatrix();
    effect->BeginScene();
    glPopMatrix();
    effect->EndScene();
    GLfloat colour[4], coords[4], normal[3];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, coords);
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(colour[3], 0.3f);
    EXPECT_EQ(coords[0], 0.0f);
    EXPECT_EQ(coords[1], 0.0f);
    // The sprites' normal, which is GL's default as well.
    EXPECT_EQ(normal[0], 0.0f);
    EXPECT_EQ(normal[1], 0.0f);
    EXPECT_EQ(normal[2], 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Without a renderer there are no buffer objects either: one way only.
using BareBackdropTest = EffectTest;

TEST_F(BareBackdropTest, EffectThatNeverStartedDrawsAtTimeZeroWithNoTexture) {
  // Constructed alone: no renderer to read the time from, no textures made.
  DiscEffect bare(nullptr);
  GLuint other = 0;
  glGenTextures(1, &other);
  glBindTexture(GL_TEXTURE_2D, other);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  bare.BeginScene();
  EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0);
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
  bare.EndScene();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(BackdropSources, BackdropStateTest,
                         ::testing::Values(BackdropSource::Calls, BackdropSource::Buffer),
                         [](const ::testing::TestParamInfo<BackdropSource>& info) {
                           return info.param == BackdropSource::Calls ? "Calls" : "Buffer";
                         });

}  // namespace
}  // namespace vorlash::testing
