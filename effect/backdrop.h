// The backdrop's pure arithmetic, kept apart from GL so it can be checked alone.
#pragma once

#include <cstdint>

namespace vorlash {

// The part of the clouds texture one cloud layer shows, and how opaque it is.
struct CloudWindow {
  float alpha;
  float uLeft;
  float vTop;
  float width;
  float height;
};

// phase in 0..1 through the layer's five-second zoom; centreU is the window's
// horizontal centre in texture coordinates.
CloudWindow ComputeCloudWindow(float phase, float centreU);

// Scale of the cloud layers: 7.75 times the viewport's long side over its
// short side; an empty viewport counts as square.
float CloudScale(int32_t viewportWidth, int32_t viewportHeight);

}  // namespace vorlash
