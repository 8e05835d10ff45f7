// The kaleidoscope's one effect: a hundred drifting disc sprites over a
// backdrop of gradient, clouds and logo.
#pragma once

#include <cstdint>

#include "effect/disc_sprite.h"
#include "render/saver_effect.h"
#include "textures/mask_texture.h"

namespace vorlash {

constexpr int kDiscSpriteCount = 100;

class DiscEffect : public SaverEffect {
 public:
  explicit DiscEffect(KaleidoRenderer* owner);
  ~DiscEffect() override;

  void Start() override;
  void Animate() override;
  void DrawWedge() override;
  void BeginScene() override;
  void EndScene() override;

  void LoadTextures();

  // BeginScene's layers, in the order it draws them; apart so that each
  // layer's cost can be measured on its own.
  void DrawBackdropGradient(float t);
  void BeginBackdropMasks();
  void DrawBackdropClouds(float t);
  void DrawBackdropLogo();
  void BeginWedgeState(float t);
  void StepDrift();
  // The renderer's buffer objects; empty without a renderer.
  const GlBufferApi& BufferApi() const;

  DiscSprite* sprites = nullptr;  // kDiscSpriteCount of them, owned
  float size = 0;
  float spin = 0;
  float aspect = 0;
  int32_t driftStep = 0;
  int32_t driftLength = 0;
  bool uniformSprites = false;
  float sizeFrom = 0, spinFrom = 0, aspectFrom = 0;
  float sizeDelta = 0, spinDelta = 0, aspectDelta = 0;
  int32_t imageIndex = 0;
  int32_t imageCount = 8;
  EffectTextures* textures = nullptr;  // owned
  bool randomImages = false;
  // Every sprite's quad for this frame, written once and drawn per wedge image.
  SpriteVertex* wedgeVertices = nullptr;  // 4 * kDiscSpriteCount, owned
  bool wedgeVerticesStale = true;
  // The arrays point at wedgeVertices from the frame's first wedge image to
  // EndScene: setting them up costs the driver more than a draw does.
  bool wedgeArraysBound = false;
  // The buffer object they read from where the context has them; it goes
  // with the context, as the textures do.
  unsigned wedgeBuffer = 0;
};

SaverEffect* CreateDiscEffect(KaleidoRenderer* renderer);

}  // namespace vorlash
