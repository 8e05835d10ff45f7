// The shipped saver: the system answers for itself.
#include "platform/win32/test_seams.h"

namespace vorlash::win32 {

bool PixelFormatFailsForTest(const char*) { return false; }

bool ResourceMissingForTest(const char*) { return false; }

}  // namespace vorlash::win32
