#pragma once

#include <cstdint>

#include "render/gl_buffers.h"

namespace vorlash {

class DiscEffect;

struct Vec3f {
  float x, y, z;
};

// One corner of a sprite's quad, laid out as GL_T2F_C4F_N3F_V3F for
// glInterleavedArrays, with the position already in the wedge's coordinates.
struct SpriteVertex {
  float s, t;
  float r, g, b, a;
  float nx, ny, nz;
  float x, y, z;
};

struct DiscSprite {
  Vec3f position;
  float phase;
  float birthTime;
  float scale;
  float spin;
  float angle;
  int32_t imageIndex;
  float cellU, cellV;
  float cellWidth, cellHeight;
  float color[4];
  float halfHeight;

  // The effect whose sprite this is: its regime, textures and renderer.
  void Init(DiscEffect& effect, float startPhase);
  void Respawn(const DiscEffect& effect);
  void Update(DiscEffect& effect);
  // The quad's four corners, counter-clockwise from the lower left, already
  // moved, turned and scaled into the wedge's coordinates.
  void WriteQuad(SpriteVertex* corners) const;
};

// Quads of four corners each, drawn in one batch: BindSpriteQuads sets the
// arrays once, DrawBoundSpriteQuads draws them (once per wedge image), and
// ReleaseSpriteQuads leaves no array enabled, no buffer bound and the last
// corner's values current.
// Where the context has buffer objects, Bind copies the corners into one
// (made on first use, its name kept in *buffer) and the arrays read from it:
// a driver that copies client arrays for every draw then copies them once.
void BindSpriteQuads(const SpriteVertex* vertices, int quadCount, const GlBufferApi& api,
                     unsigned* buffer);
// firstCorner: where the quads begin in the bound arrays.
void DrawBoundSpriteQuads(int quadCount, int firstCorner = 0);
void ReleaseSpriteQuads(const SpriteVertex* vertices, int quadCount, const GlBufferApi& api);

}  // namespace vorlash
