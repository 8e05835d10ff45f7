// One named file embedded by embed_files.cmake.
#pragma once

#include <cstdint>

namespace vorlash {

struct EmbeddedBlob {
  const char* name;
  const unsigned char* data;
  uint32_t byteCount;
};

extern const EmbeddedBlob kEmbeddedBlobs[];
extern const uint32_t kEmbeddedBlobCount;

}  // namespace vorlash
