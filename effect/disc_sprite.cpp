#include "effect/disc_sprite.h"

#include <cmath>

#include "effect/disc_effect.h"
#include "render/gl_headers.h"
#include "render/kaleido_renderer.h"
#include "render/runtime_random.h"

namespace vorlash {

namespace {

constexpr float kLifeSeconds = 32.0f;
constexpr float kOneOverLife = 0.03125f;  // 1/32, exact
constexpr float kMinSpin = 720.0f;        // at least two turns per life
constexpr float kCellPixels = 64.0f;

}  // namespace

void DiscSprite::Init(DiscEffect& effect, float startPhase) {
  phase = startPhase;
  Respawn(effect);
}

void DiscSprite::Respawn(const DiscEffect& owner) {
  const DiscEffect* effect = &owner;
  if (!effect->renderer) return;
  const float time = effect->renderer->time;

  // Born as if already alive for this much of a life.
  birthTime = time - kLifeSeconds * phase;

  if (effect->uniformSprites) {
    spin = effect->spin;
    scale = effect->size + 0.25f;
    imageIndex = effect->imageIndex;
  } else {
    spin = static_cast<float>(2.0f * UnitRandom() * effect->spin);
    scale = static_cast<float>(UnitRandom() * effect->size + 0.25f);
    if (effect->randomImages) {
      imageIndex = effect->imageCount > 0
                       ? static_cast<int32_t>(UnitRandom() * effect->imageCount)
                       : 0;
    } else {
      imageIndex = effect->imageIndex;
    }
  }
  halfHeight = effect->aspect;
  if (spin < kMinSpin) spin = kMinSpin;

  const MaskTexture* discs = effect->textures ? &effect->textures->discs : nullptr;
  if (discs && discs->width > 0 && discs->height > 0) {
    // 64 x 64 cells side by side from the left.
    const float width = static_cast<float>(discs->width);
    const float height = static_cast<float>(discs->height);
    cellU = static_cast<float>(imageIndex) * kCellPixels / width;
    cellV = 0.0f;
    cellWidth = kCellPixels / width;
    cellHeight = kCellPixels / height;
  } else {
    // No image to cut cells from: map the whole (empty) texture.
    cellU = 0.0f;
    cellV = 0.0f;
    cellWidth = 1.0f;
    cellHeight = 1.0f;
  }

  const float grey = static_cast<float>(0.8f + 0.2f * UnitRandom());
  color[0] = grey;
  color[1] = grey;
  color[2] = grey;
  color[3] = static_cast<float>((UnitRandom() + 1.0) * 0.5f);

  position.y = static_cast<float>(-2.4f * UnitRandom());
  position.z = static_cast<float>(2.0f * UnitRandom());
}

void DiscSprite::Update(DiscEffect& owner) {
  DiscEffect* effect = &owner;
  if (!effect->renderer) return;
  KaleidoRenderer* renderer = effect->renderer;

  // Read first: a wrap below may select another configuration, which only the
  // sprites after this one see in this frame.
  const float edge = renderer->currentConfig ? renderer->currentConfig->edgeLength : 0.0f;

  phase = (renderer->time - birthTime) * kOneOverLife;
  if (phase > 1.0f) {
    // However many lives a stall spanned, wrap once and keep the overshoot,
    // so lives stay exactly 32 seconds apart.
    phase = phase - std::trunc(phase);
    effect->StepDrift();
    Respawn(owner);
  }
  position.x = 3.0f * edge * phase - edge;
  angle = spin * phase;
}

void DiscSprite::WriteQuad(SpriteVertex* corners) const {
  // Translate, rotate about z, scale by (k, k, 1), composed as GL composes
  // them: the rotation's sine and cosine in double, rounded to single.
  const double radians = static_cast<double>(angle) * 3.14159265358979323846 / 180.0;
  const float sine = static_cast<float>(std::sin(radians));
  const float cosine = static_cast<float>(std::cos(radians));
  // Grows to one and a half times its base scale over a life.
  const float k = scale * (phase * 0.5f + 1.0f);
  const float m00 = cosine * k, m01 = -sine * k;
  const float m10 = sine * k, m11 = cosine * k;

  const float uRight = cellU + cellWidth;
  const float vBottom = cellV + cellHeight;
  const float corner[4][4] = {
      {-1.0f, -halfHeight, cellU, vBottom},
      {1.0f, -halfHeight, uRight, vBottom},
      {1.0f, halfHeight, uRight, cellV},
      {-1.0f, halfHeight, cellU, cellV},
  };
  for (int i = 0; i < 4; ++i) {
    SpriteVertex& v = corners[i];
    v.s = corner[i][2];
    v.t = corner[i][3];
    v.r = color[0];
    v.g = color[1];
    v.b = color[2];
    v.a = color[3];
    v.nx = 0.0f;
    v.ny = 0.0f;
    v.nz = 1.0f;
    v.x = m00 * corner[i][0] + m01 * corner[i][1] + position.x;
    v.y = m10 * corner[i][0] + m11 * corner[i][1] + position.y;
    v.z = position.z;
  }
}

void BindSpriteQuads(const SpriteVertex* vertices, int quadCount, const GlBufferApi& api,
                     unsigned* buffer) {
  if (api.Available()) {
    if (*buffer == 0) api.genBuffers(1, buffer);
    api.bindBuffer(kGlArrayBuffer, *buffer);
    // A new store each frame: the driver need not wait for last frame's draws.
    api.bufferData(kGlArrayBuffer,
                   static_cast<ptrdiff_t>(4 * static_cast<size_t>(quadCount) * sizeof(SpriteVertex)),
                   vertices, kGlStreamDraw);
    // With a buffer bound the pointer is an offset into it.
    glInterleavedArrays(GL_T2F_C4F_N3F_V3F, 0, nullptr);
    return;
  }
  // Vertex arrays are OpenGL 1.1: one call then draws every quad.
  glInterleavedArrays(GL_T2F_C4F_N3F_V3F, 0, vertices);
}

void DrawBoundSpriteQuads(int quadCount, int firstCorner) {
  if (quadCount <= 0) return;
  glDrawArrays(GL_QUADS, firstCorner, 4 * quadCount);
}

void ReleaseSpriteQuads(const SpriteVertex* vertices, int quadCount, const GlBufferApi& api) {
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  if (api.Available()) api.bindBuffer(kGlArrayBuffer, 0);
  if (quadCount <= 0) return;
  // The current values are left as the last corner's, as drawing the
  // corners one call at a time would leave them.
  const SpriteVertex& last = vertices[4 * quadCount - 1];
  glTexCoord2f(last.s, last.t);
  glColor4f(last.r, last.g, last.b, last.a);
  glNormal3f(last.nx, last.ny, last.nz);
}

}  // namespace vorlash
