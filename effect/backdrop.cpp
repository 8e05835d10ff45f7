// What lies behind the wedges: a turning gradient, two zooming cloud layers
// and the logo strip, then the state the sprites are drawn under.
#include "effect/backdrop.h"

#include <cmath>

#include "effect/disc_effect.h"
#include "render/gl_headers.h"
#include "render/kaleido_renderer.h"

namespace vorlash {

namespace {

// Name 0, GL's empty default texture, when the set was never made.
GLuint TextureName(const MaskTexture* texture) {
  return texture ? static_cast<GLuint>(texture->textureName) : 0u;
}

void DrawCloudLayer(float phase, float centreU) {
  const CloudWindow w = ComputeCloudWindow(phase, centreU);
  const float uRight = w.uLeft + w.width;
  const float vBottom = w.vTop + w.height;
  glColor4f(1.0f, 1.0f, 1.0f, w.alpha);
  glBegin(GL_QUADS);
  glTexCoord2f(w.uLeft, vBottom);
  glVertex3f(-1.0f, -1.0f, 0.0f);
  glTexCoord2f(uRight, vBottom);
  glVertex3f(1.0f, -1.0f, 0.0f);
  glTexCoord2f(uRight, w.vTop);
  glVertex3f(1.0f, 1.0f, 0.0f);
  glTexCoord2f(w.uLeft, w.vTop);
  glVertex3f(-1.0f, 1.0f, 0.0f);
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
    q = static_cast<float>(static_cast<double>(viewportWidth) / viewportHeight);
    if (q < 1.0f) q = 1.0f / q;
  }
  return 7.75f * q;
}

void DiscEffect::BeginScene() {
  const float t = renderer ? renderer->time : 0.0f;
  DrawBackdropGradient(t);
  BeginBackdropMasks();
  DrawBackdropClouds(t);
  DrawBackdropLogo();
  BeginWedgeState(t);
}

void DiscEffect::DrawBackdropGradient(float t) {
  // Gradient, black at the top to light grey-blue, one turn every 45 seconds.
  // Texturing and blending are off here: the last EndScene (or GL's defaults) left them so.
  glDisable(GL_CULL_FACE);
  glPushMatrix();
  glRotatef(8.0f * t, 0.0f, 0.0f, 1.0f);
  glBegin(GL_QUADS);
  glColor3f(0.0f, 0.0f, 0.0f);
  glVertex3f(-32.0f, 32.0f, -10.0f);
  glVertex3f(32.0f, 32.0f, -10.0f);
  glColor3f(0.75f, 0.75f, 1.0f);
  glVertex3f(32.0f, -32.0f, -10.0f);
  glVertex3f(-32.0f, -32.0f, -10.0f);
  glEnd();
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
  // Clouds, one turn every 240 seconds, two layers half a five-second cycle apart.
  glPushMatrix();
  const float k = CloudScale(viewportWidth, viewportHeight);
  glScalef(k, k, k);
  glRotatef(1.5f * t, 0.0f, 0.0f, 1.0f);
  glBindTexture(GL_TEXTURE_2D, TextureName(textures ? &textures->clouds : nullptr));
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  const float m = 0.2f * t;
  const float p1 = m - std::trunc(m);
  const float half = m + 0.5f;
  const float p2 = half - std::trunc(half);
  DrawCloudLayer(p1, 0.5f);
  // Centred on the texture's seam, so it shows other clouds than the first layer.
  DrawCloudLayer(p2, 1.0f);
  glPopMatrix();
}

void DiscEffect::DrawBackdropLogo() {
  // Logo strip, lower right, in the 512 x 32 image's proportions.
  glBindTexture(GL_TEXTURE_2D, TextureName(textures ? &textures->logo : nullptr));
  glPushMatrix();
  glTranslatef(5.0f, -5.0f, 0.0f);
  glColor4f(1.0f, 1.0f, 1.0f, 0.3f);
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(-2.0f, -0.125f, 0.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(2.0f, -0.125f, 0.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(2.0f, 0.125f, 0.0f);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(-2.0f, 0.125f, 0.0f);
  glEnd();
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
  if (wedgeArraysBound) {
    ReleaseSpriteQuads(wedgeVertices, kDiscSpriteCount, BufferApi());
    wedgeArraysBound = false;
  }
}

}  // namespace vorlash
