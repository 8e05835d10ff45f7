#include "textures/resource_lookup.h"

namespace vorlash {

namespace {
// The platform's own resources, installed once at start-up.
ResourceLookup g_resourceLookup = nullptr;
}  // namespace

void SetResourceLookup(ResourceLookup lookup) { g_resourceLookup = lookup; }

bool FindResourceBytes(const char* name, ResourceBytes* out) {
  if (g_resourceLookup == nullptr || name == nullptr || out == nullptr) return false;
  return g_resourceLookup(name, out);
}

}  // namespace vorlash
