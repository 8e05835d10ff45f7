/*
 * Finds an RT_RCDATA resource by name in the kept module instance and hands back a pointer into
 * the mapped module with its size, not a copy.
 */
#include "platform/win32/module_resources.h"

#include "platform/win32/test_seams.h"
#include "platform/win32/win32_headers.h"

namespace vorlash::win32 {

namespace {
HINSTANCE g_moduleInstance = nullptr;
}  // namespace

void SetModuleInstance(void* instance) { g_moduleInstance = static_cast<HINSTANCE>(instance); }

void* ModuleInstance() { return g_moduleInstance; }

bool FindModuleResource(const char* name, ResourceBytes* out) {
  if (ResourceMissingForTest(name)) return false;
  HRSRC resource = FindResourceA(g_moduleInstance, name, RT_RCDATA);
  if (!resource) return false;
  const DWORD size = SizeofResource(g_moduleInstance, resource);
  // SizeofResource reports failure as zero, so an empty resource also counts as not found.
  if (size == 0) return false;
  HGLOBAL loaded = LoadResource(g_moduleInstance, resource);
  if (!loaded) return false;
  // Module resources stay mapped for the life of the process: nothing to
  // unlock or free.
  const void* bytes = LockResource(loaded);
  if (!bytes) return false;
  // Written only after every step has succeeded; on false the caller's struct is untouched.
  out->data = static_cast<const unsigned char*>(bytes);
  out->byteCount = size;
  return true;
}

}  // namespace vorlash::win32
