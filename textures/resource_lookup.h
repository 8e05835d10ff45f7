// Named, read-only raw data of the program: RT_RCDATA on Windows, bytes
// embedded in the executable elsewhere. Tests install their own lookup.
#pragma once

#include <cstdint>

namespace vorlash {

struct ResourceBytes {
  const unsigned char* data;
  uint32_t byteCount;
};

// Answers false when there is no resource of that name.
using ResourceLookup = bool (*)(const char* name, ResourceBytes* out);

void SetResourceLookup(ResourceLookup lookup);
bool FindResourceBytes(const char* name, ResourceBytes* out);

}  // namespace vorlash
