#include "textures/resource_lookup.h"

namespace vorlash {

namespace {
ResourceLookup currentLookup = nullptr;
}  // namespace

void SetResourceLookup(ResourceLookup lookup) { currentLookup = lookup; }

bool FindResourceBytes(const char* name, ResourceBytes* out) {
  if (currentLookup == nullptr || name == nullptr || out == nullptr) return false;
  return currentLookup(name, out);
}

}  // namespace vorlash
