/*
 * Finds an embedded file by exact name in a linear scan and hands out a pointer to its bytes
 * without copying them; a miss leaves the output untouched.
 */
#include "resources/embedded_resources.h"

#include <cstring>

#include "resources/embedded_blob.h"

namespace vorlash {

bool FindEmbeddedResource(const char* name, ResourceBytes* out) {
  if (!name || !out) return false;
  for (uint32_t i = 0; i < kEmbeddedBlobCount; ++i) {
    if (std::strcmp(kEmbeddedBlobs[i].name, name) == 0) {
      out->data = kEmbeddedBlobs[i].data;
      out->byteCount = kEmbeddedBlobs[i].byteCount;
      return true;
    }
  }
  return false;
}

}  // namespace vorlash
