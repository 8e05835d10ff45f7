// What lies behind the wedges: a turning gradient, two zooming cloud layers
// and the logo strip, then the state the sprites are drawn under.
#include "effect/backdrop.h"

#include <algorithm>
#include <cmath>

#include "effect/disc_effect.h"
#include "render/gl_headers.h"
#include "render/kaleido_renderer.h"

namespace vorlash {

namespace {

// Where each layer's corners lie among the frame's corners.
constexpr int kGradientCorner = 0;
constexpr int kCloudCorner = 4;  // two layers, four corners each
constexpr int kLogoCorner = 12;
static_assert(kLogoCorner + 4 == kBackdropCorners, "the backdrop is four quads");

// Name 0, GL's empty default texture, when the set was never made.
GLuint TextureName(const MaskTexture* texture) {
  return texture ? static_cast<GLuint>(texture->textureName) : 0u;
}

SpriteVertex Corner(float s, float t, float r, float g, float b, float a, float x, float y, float z) {
  return SpriteVertex{s, t, r, g, b, a, 0.0f, 0.0f, 1.0f, x, y, z};
}

// Untextured and opaque: the gradient reads no texture coordinates.
SpriteVertex ShadedCorner(float r, float g, float b, float x, float y, float z) {
  return Corner(0.0f, 0.0f, r, g, b, 1.0f, x, y, z);
}

// Black along the top edge, light grey-blue along the bottom one.
void WriteGradient(SpriteVertex* c) {
  c[0] = ShadedCorner(0.0f, 0.0f, 0.0f, -32.0f, 32.0f, -10.0f);
  c[1] = ShadedCorner(0.0f, 0.0f, 0.0f, 32.0f, 32.0f, -10.0f);
  c[2] = ShadedCorner(0.75f, 0.75f, 1.0f, 32.0f, -32.0f, -10.0f);
  c[3] = ShadedCorner(0.75f, 0.75f, 1.0f, -32.0f, -32.0f, -10.0f);
}

void WriteCloudLayer(float phase, float centreU, SpriteVertex* c) {
  const CloudWindow w = ComputeCloudWindow(phase, centreU);
  const float uRight = w.uLeft + w.width;
  const float vBottom = w.vTop + w.height;
  c[0] = Corner(w.uLeft, vBottom, 1.0f, 1.0f, 1.0f, w.alpha, -1.0f, -1.0f, 0.0f);
  c[1] = Corner(uRight, vBottom, 1.0f, 1.0f, 1.0f, w.alpha, 1.0f, -1.0f, 0.0f);
  c[2] = Corner(uRight, w.vTop, 1.0f, 1.0f, 1.0f, w.alpha, 1.0f, 1.0f, 0.0f);
  c[3] = Corner(w.uLeft, w.vTop, 1.0f, 1.0f, 1.0f, w.alpha, -1.0f, 1.0f, 0.0f);
}

// Two layers half a five-second cycle apart.
void WriteClouds(float t, SpriteVertex* c) {
  const float m = 0.2f * t;
  const float p1 = m - std::trunc(m);
  const float half = m + 0.5f;
  const float p2 = half - std::trunc(half);
  WriteCloudLayer(p1, 0.5f, c);
  // Centred on the texture's seam, so it shows other clouds than the first layer.
  WriteCloudLayer(p2, 1.0f, c + 4);
}

// The 512 x 32 image's proportions.
void WriteLogo(SpriteVertex* c) {
  c[0] = Corner(0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.3f, -2.0f, -0.125f, 0.0f);
  c[1] = Corner(1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.3f, 2.0f, -0.125f, 0.0f);
  c[2] = Corner(1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.3f, 2.0f, 0.125f, 0.0f);
  c[3] = Corner(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.3f, -2.0f, 0.125f, 0.0f);
}

// One call per attribute (OpenGL 1.1 without arrays bound): the gradient's
// colours, untextured.
void EmitShadedQuad(const SpriteVertex* c) {
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    glColor3f(c[i].r, c[i].g, c[i].b);
    glVertex3f(c[i].x, c[i].y, c[i].z);
  }
  glEnd();
}

// A textured mask quad of one colour.
void EmitTexturedQuad(const SpriteVertex* c) {
  glColor4f(c[0].r, c[0].g, c[0].b, c[0].a);
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2f(c[i].s, c[i].t);
    glVertex3f(c[i].x, c[i].y, c[i].z);
  }
  glEnd();
}

}  // namespace

CloudWindow ComputeCloudWindow(float phase, float centreU) {
  CloudWindow w{};
  // Both halves follow height = 2^(1 - 2p), width = height / 4: a fourfold zoom
  // per cycle, fading in over the first half and out over the second, so the
  // jump back to the widest window happens while the layer is invisible.
  if (phase < 0.5f) {
    const float d = 2.0f * phase;
    const float h = std::pow(2.0f, 1.0f - d);
    w.alpha = d;
    w.height = h;
    w.width = 0.25f * h;
  } else {
    const float d = 2.0f * phase - 1.0f;
    const float h = std::pow(2.0f, d);
    w.alpha = 1.0f - d;
    w.height = 1.0f / h;
    w.width = 0.25f / h;
  }
  w.uLeft = centreU - w.width / 2.0f;
  w.vTop = 0.5f - w.height / 2.0f;
  return w;
}

float CloudScale(int32_t viewportWidth, int32_t viewportHeight) {
  float q = 1.0f;
  if (viewportWidth > 0 && viewportHeight > 0) {
    // The long side over the short one: a portrait viewport scales exactly as
    // the landscape one with the sides exchanged. Inverting the rounded
    // quotient was one float step off for about a quarter of the sizes.
    const double w = viewportWidth, h = viewportHeight;
    q = static_cast<float>(std::max(w, h) / std::min(w, h));
  }
  return 7.75f * q;
}

void DiscEffect::BeginScene() {
  const float t = renderer ? renderer->time : 0.0f;
  BindFrameCorners(t);
  DrawBackdropGradient(t);
  BeginBackdropMasks();
  DrawBackdropClouds(t);
  DrawBackdropLogo();
  BeginWedgeState(t);
}

void DiscEffect::BindFrameCorners(float t) {
  // With buffer objects the whole frame's corners, backdrop and sprites, go
  // to the driver in one upload and every quad is drawn from it; drawing the
  // backdrop one call per attribute cost the driver more than that.
  const GlBufferApi& api = BufferApi();
  if (!api.Available() || !sprites || !frameVertices) return;
  WriteGradient(&frameVertices[kGradientCorner]);
  WriteClouds(t, &frameVertices[kCloudCorner]);
  WriteLogo(&frameVertices[kLogoCorner]);
  WriteWedgeQuads();
  BindSpriteQuads(frameVertices, kFrameCorners / 4, api, &wedgeBuffer);
  boundArrays = BoundArrays::Frame;
}

void DiscEffect::DrawBackdropGradient(float t) {
  // Gradient, black at the top to light grey-blue, one turn every 45 seconds.
  // Texturing and blending are off here: the last EndScene (or GL's defaults) left them so.
  glDisable(GL_CULL_FACE);
  glPushMatrix();
  glRotatef(8.0f * t, 0.0f, 0.0f, 1.0f);
  if (boundArrays == BoundArrays::Frame) {
    glDrawArrays(GL_QUADS, kGradientCorner, 4);
  } else {
    SpriteVertex c[4];
    WriteGradient(c);
    EmitShadedQuad(c);
  }
  glPopMatrix();
}

void DiscEffect::BeginBackdropMasks() {
  // Everything after the gradient is blended masks, in painter's order.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
}

void DiscEffect::DrawBackdropClouds(float t) {
  const int32_t viewportWidth = renderer ? renderer->viewportWidth : 0;
  const int32_t viewportHeight = renderer ? renderer->viewportHeight : 0;
  // Clouds, one turn every 240 seconds.
  glPushMatrix();
  const float k = CloudScale(viewportWidth, viewportHeight);
  glScalef(k, k, k);
  glRotatef(1.5f * t, 0.0f, 0.0f, 1.0f);
  glBindTexture(GL_TEXTURE_2D, TextureName(textures ? &textures->clouds : nullptr));
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  if (boundArrays == BoundArrays::Frame) {
    // Both layers in one draw, first layer first, as two draws would blend them.
    glDrawArrays(GL_QUADS, kCloudCorner, 8);
  } else {
    SpriteVertex c[8];
    WriteClouds(t, c);
    EmitTexturedQuad(c);
    EmitTexturedQuad(c + 4);
  }
  glPopMatrix();
}

void DiscEffect::DrawBackdropLogo() {
  // Logo strip, lower right.
  glBindTexture(GL_TEXTURE_2D, TextureName(textures ? &textures->logo : nullptr));
  glPushMatrix();
  glTranslatef(5.0f, -5.0f, 0.0f);
  if (boundArrays == BoundArrays::Frame) {
    glDrawArrays(GL_QUADS, kLogoCorner, 4);
  } else {
    SpriteVertex c[4];
    WriteLogo(c);
    EmitTexturedQuad(c);
  }
  glPopMatrix();
}

void DiscEffect::BeginWedgeState(float t) {
  // Left for the wedges: the discs texture, and a counter-rotation of the
  // whole kaleidoscope that stays pushed until EndScene.
  glBindTexture(GL_TEXTURE_2D, TextureName(textures ? &textures->discs : nullptr));
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glPushMatrix();
  glRotatef(-t, 0.0f, 0.0f, 1.0f);
}

void DiscEffect::EndScene() {
  glPopMatrix();
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  if (boundArrays != BoundArrays::None) {
    // The values left current are those of the last corner drawn, as one
    // call per attribute would leave them.
    if (wedgeDrawn) {
      ReleaseSpriteQuads(WedgeVertices(), kDiscSpriteCount, BufferApi());
    } else {
      ReleaseSpriteQuads(&frameVertices[kLogoCorner], 1, BufferApi());
    }
  }
  boundArrays = BoundArrays::None;
  wedgeDrawn = false;
}

}  // namespace vorlash
