// Greyscale images as mip-mapped alpha textures.
#pragma once

#include <cstdint>

namespace vorlash {

struct MaskTexture {
  unsigned char* pixels;  // malloc'd by the decoder, freed by the upload
  int32_t bitsPerPixel;
  uint32_t width;
  uint32_t height;
  uint32_t textureName;   // 0 until uploaded
};

struct EffectTextures {
  MaskTexture discs;
  MaskTexture clouds;
  MaskTexture logo;
};

// Decodes the named resource and uploads it; false on any failure.
// The GL context must be current.
bool LoadMaskTexture(MaskTexture* texture, const char* resourceName);

// Makes the GL texture from a decoded record and frees its pixels.
bool UploadMaskTexture(MaskTexture* texture);

}  // namespace vorlash
