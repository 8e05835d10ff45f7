// The kaleidoscope's one effect: a hundred drifting disc sprites over a
// backdrop of gradient, clouds and logo.
#pragma once

#include <cstdint>

#include "effect/disc_sprite.h"
#include "render/saver_effect.h"
#include "textures/mask_texture.h"

namespace vorlash {

constexpr int kDiscSpriteCount = 100;
// The backdrop's four quads (gradient, two cloud layers, logo), then every
// sprite's quad: the corners of one frame, in the order they are drawn.
constexpr int kBackdropCorners = 16;
constexpr int kFrameCorners = kBackdropCorners + 4 * kDiscSpriteCount;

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

  // BeginScene's steps, in the order it takes them; apart so that each
  // layer's cost can be measured on its own. BindFrameCorners hands the
  // frame's corners to a buffer object where the context has them; the
  // layers then draw from it, and otherwise one call per attribute.
  void BindFrameCorners(float t);
  void DrawBackdropGradient(float t);
  void BeginBackdropMasks();
  void DrawBackdropClouds(float t);
  void DrawBackdropLogo();
  void BeginWedgeState(float t);
  void StepDrift();
  // The renderer's buffer objects; empty without a renderer.
  const GlBufferApi& BufferApi() const;
  // The sprites' quads among the frame's corners, written afresh once a scene.
  SpriteVertex* WedgeVertices() { return frameVertices + kBackdropCorners; }
  void WriteWedgeQuads();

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
  // The frame's corners, kFrameCorners of them, owned: the backdrop's are
  // written where a buffer object holds them, the sprites' once a scene,
  // when the arrays are bound.
  SpriteVertex* frameVertices = nullptr;
  // What the arrays point at until EndScene (setting them up costs the
  // driver more than a draw does): from BeginScene on, the whole frame's
  // corners in the buffer object; or else, from the first wedge image on,
  // the sprites' own corners.
  enum class BoundArrays { None, Sprites, Frame };
  BoundArrays boundArrays = BoundArrays::None;
  // Whether a wedge image was drawn since, whose last corner stays current.
  bool wedgeDrawn = false;
  // The buffer object they read from where the context has them; it goes
  // with the context, as the textures do.
  unsigned wedgeBuffer = 0;
};

SaverEffect* CreateDiscEffect(KaleidoRenderer* renderer);

}  // namespace vorlash
