#pragma once

#include <cstdint>

namespace vorlash {

class DiscEffect;

struct Vec3f {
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
  void Draw();
};

}  // namespace vorlash
