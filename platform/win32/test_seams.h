// Places where a test build of the saver can make the system fail: a pixel
// format that cannot be found or set, resources that are missing. The
// shipped vorlash.scr links test_seams_off.cpp, which never fails; the test
// build links tests/windows/test_seams.cpp instead.
#pragma once

namespace vorlash::win32 {

// which: "none" (no pixel format fits) or "refused" (the format cannot be set).
bool PixelFormatFailsForTest(const char* which);

bool ResourceMissingForTest(const char* name);

}  // namespace vorlash::win32
