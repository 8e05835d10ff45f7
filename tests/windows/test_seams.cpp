// The test build of the saver, and the Win32 layer's tests: environment
// variables make the system fail where the tests need it to.
//   VORLASH_TEST_PIXEL_FORMAT=none|refused  choosing or setting the pixel
//                                          format fails
//   VORLASH_TEST_MISSING_RESOURCES=A,B      those resources are missing, so
//                                          that their textures fail to load
#include "platform/win32/test_seams.h"

#include <cstdlib>
#include <cstring>

namespace vorlash::win32 {

bool PixelFormatFailsForTest(const char* which) {
  const char* forced = std::getenv("VORLASH_TEST_PIXEL_FORMAT");
  return forced != nullptr && std::strcmp(forced, which) == 0;
}

bool ResourceMissingForTest(const char* name) {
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

}  // namespace vorlash::win32
