#include "effect/disc_effect.h"

#include "render/gl_headers.h"
#include "render/kaleido_renderer.h"
#include "render/runtime_random.h"

namespace vorlash {

namespace {

// 1/99 in single precision: spreads the hundred births over one life, the
// last one landing on exactly 1.
constexpr float kOneOver99 = 1.0f / 99.0f;

// The drift asks for a new wedge count about once in ten transitions, the
// twenty-four-wedge configuration about once in three of those.
constexpr float kMirrorChangeChance = 0.1f;
constexpr float kManyWedgesChance = 0.333f;
constexpr int32_t kManyWedgesConfig = 7;
constexpr int32_t kStartConfig = 1;

constexpr float kSizeBand = 0.5005f;
constexpr float kSpinBand = 700.0f;

// floor(r * n) for a unit random r, which never reaches 1, so the answer stays below n.
int32_t RandomBelow(int32_t n) {
  if (n <= 0) return 0;
  return static_cast<int32_t>(UnitRandom() * n);
}

}  // namespace

DiscEffect::DiscEffect(KaleidoRenderer* owner) : SaverEffect(owner) {
  sprites = nullptr;
  driftLength = 0;
  driftStep = 0;
  // Separate statements: the draws must come in this order.
  aspect = static_cast<float>(0.05f + 0.55f * UnitRandom());
  size = static_cast<float>(0.001f + 0.999f * UnitRandom());
  spin = static_cast<float>(1400.0f * UnitRandom());
  uniformSprites = static_cast<int>(UnitRandom() * 2.0) == 0;
  textures = nullptr;
  imageCount = 8;
  imageIndex = 0;
  randomImages = false;
  if (renderer) renderer->SelectMirrorConfig(kStartConfig, false);
}

DiscEffect::~DiscEffect() {
  delete[] sprites;
  sprites = nullptr;
  delete[] frameVertices;
  frameVertices = nullptr;
  // The GL texture objects go with the context.
  delete textures;
  textures = nullptr;
}

void DiscEffect::Start() {
  if (!sprites) sprites = new DiscSprite[kDiscSpriteCount]();
  if (!frameVertices) frameVertices = new SpriteVertex[kFrameCorners]();
  // A sprite's birth reads the discs texture's size, so the textures come first.
  LoadTextures();
  for (int i = 0; i < kDiscSpriteCount; ++i) {
    const float phase = static_cast<float>(i) * kOneOver99;
    sprites[i].Init(*this, phase);
  }
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void DiscEffect::LoadTextures() {
  imageIndex = RandomBelow(imageCount);
  if (textures) {
    *textures = EffectTextures();
  } else {
    textures = new EffectTextures();
  }
  // A failed load keeps its name 0 and the effect carries on without it.
  LoadMaskTexture(&textures->discs, "JPEG_DISCS_MASK");
  LoadMaskTexture(&textures->clouds, "JPEG_CLOUDS_MASK");
  LoadMaskTexture(&textures->logo, "LOGO_MASK");
  glDisable(GL_LIGHTING);
}

void DiscEffect::Animate() {
  // From the first frame on, individual respawns pick images of their own.
  randomImages = true;
  if (!sprites) return;
  for (int i = 0; i < kDiscSpriteCount; ++i) sprites[i].Update(*this);
}

void DiscEffect::DrawWedge() {
  if (!sprites || !frameVertices) return;
  // The wedge's content is the same for every image of a frame: the quads
  // are placed once, and each image is one batch.
  if (boundArrays == BoundArrays::None) {
    WriteWedgeQuads();
    BindSpriteQuads(WedgeVertices(), kDiscSpriteCount, BufferApi(), &wedgeBuffer);
    boundArrays = BoundArrays::Sprites;
  }
  // Array order, no sorting: depth testing is off, so later sprites cover earlier ones.
  DrawBoundSpriteQuads(kDiscSpriteCount,
                       boundArrays == BoundArrays::Frame ? kBackdropCorners : 0);
  wedgeDrawn = true;
}

void DiscEffect::WriteWedgeQuads() {
  SpriteVertex* quads = WedgeVertices();
  for (int i = 0; i < kDiscSpriteCount; ++i) sprites[i].WriteQuad(&quads[4 * i]);
}

const GlBufferApi& DiscEffect::BufferApi() const {
  static const GlBufferApi kNone;
  return renderer ? renderer->buffers : kNone;
}

void DiscEffect::StepDrift() {
  ++driftStep;
  if (driftStep > driftLength) {
    driftStep = 0;
    driftLength = 1 + RandomBelow(100);
    uniformSprites = UnitRandom() < 0.5;
    imageIndex = RandomBelow(imageCount);

    if (UnitRandom() < kMirrorChangeChance) {
      const int32_t index = UnitRandom() < kManyWedgesChance ? kManyWedgesConfig : kStartConfig;
      // Asked even when it is the current one: the wedges then ease on the spot.
      if (renderer) renderer->SelectMirrorConfig(index, true);
    }

    // A moving size or spin always changes band, so the picture keeps changing character.
    sizeFrom = size;
    if (UnitRandom() < 0.5) {
      const float target = static_cast<float>(0.4995f * UnitRandom() + 0.001f +
                                              (size < kSizeBand ? 0.4995f : 0.0f));
      sizeDelta = target - sizeFrom;
    } else {
      sizeDelta = 0.0f;
    }

    spinFrom = spin;
    if (UnitRandom() < 0.5) {
      const float target =
          static_cast<float>(700.0f * UnitRandom() + (spin <= kSpinBand ? 700.0f : 0.0f));
      spinDelta = target - spinFrom;
    } else {
      spinDelta = 0.0f;
    }

    aspectFrom = aspect;
    if (UnitRandom() < 0.5) {
      const float target = static_cast<float>(0.05f + 0.55f * UnitRandom());
      aspectDelta = target - aspectFrom;
    } else {
      aspectDelta = 0.0f;
    }
  }

  const float s =
      driftLength > 0 ? static_cast<float>(driftStep) / static_cast<float>(driftLength) : 0.0f;
  const float e = s * s * (3.0f - 2.0f * s);
  size = sizeFrom + e * sizeDelta;
  spin = spinFrom + e * spinDelta;
  aspect = aspectFrom + e * aspectDelta;
}

SaverEffect* CreateDiscEffect(KaleidoRenderer* renderer) { return new DiscEffect(renderer); }

}  // namespace vorlash
