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

void DiscSprite::Draw() {
  glPushMatrix();
  glTranslatef(position.x, position.y, position.z);
  glRotatef(angle, 0.0f, 0.0f, 1.0f);
  // Grows to one and a half times its base scale over a life.
  const float k = scale * (phase * 0.5f + 1.0f);
  glScalef(k, k, 1.0f);

  const float uRight = cellU + cellWidth;
  const float vBottom = cellV + cellHeight;
  glBegin(GL_QUADS);
  glNormal3f(0.0f, 0.0f, 1.0f);
  glColor4f(color[0], color[1], color[2], color[3]);
  glTexCoord2f(cellU, vBottom);
  glVertex3f(-1.0f, -halfHeight, 0.0f);
  glTexCoord2f(uRight, vBottom);
  glVertex3f(1.0f, -halfHeight, 0.0f);
  glTexCoord2f(uRight, cellV);
  glVertex3f(1.0f, halfHeight, 0.0f);
  glTexCoord2f(cellU, cellV);
  glVertex3f(-1.0f, halfHeight, 0.0f);
  glEnd();

  glPopMatrix();
}

}  // namespace vorlash
