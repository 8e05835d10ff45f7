#pragma once

#include <cstdint>

namespace vorlash {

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

  void Init(float startPhase);
  void Respawn();
  void Update();
  void Draw();
};

}  // namespace vorlash
