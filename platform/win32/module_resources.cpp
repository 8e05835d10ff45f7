#include "platform/win32/module_resources.h"

#include <cstdlib>
#include <cstring>

#include "platform/win32/win32_headers.h"

namespace vorlash::win32 {

namespace {
HINSTANCE g_moduleInstance = nullptr;

// For the tests: VORLASH_TEST_MISSING_RESOURCES, names separated by commas,
// makes those resources missing, so that their textures fail to load.
bool MissingForTest(const char* name) {
  const char* missing = std::getenv("VORLASH_TEST_MISSING_RESOURCES");
  // An empty name is found everywhere, and the search below would not move.
  if (missing == nullptr || name == nullptr || *name == '\0') return false;
  const size_t length = std::strlen(name);
  for (const char* at = missing; (at = std::strstr(at, name)) != nullptr; at += length) {
    const bool starts = at == missing || at[-1] == ',';
    const bool ends = at[length] == '\0' || at[length] == ',';
    if (starts && ends) return true;
  }
  return false;
}
}  // namespace

void SetModuleInstance(void* instance) { g_moduleInstance = static_cast<HINSTANCE>(instance); }

void* ModuleInstance() { return g_moduleInstance; }

bool FindModuleResource(const char* name, ResourceBytes* out) {
  if (MissingForTest(name)) return false;
  HRSRC resource = FindResourceA(g_moduleInstance, name, RT_RCDATA);
  if (!resource) return false;
  const DWORD size = SizeofResource(g_moduleInstance, resource);
  if (size == 0) return false;
  HGLOBAL loaded = LoadResource(g_moduleInstance, resource);
  if (!loaded) return false;
  // Module resources stay mapped for the life of the process: nothing to
  // unlock or free.
  const void* bytes = LockResource(loaded);
  if (!bytes) return false;
  out->data = static_cast<const unsigned char*>(bytes);
  out->byteCount = size;
  return true;
}

}  // namespace vorlash::win32
