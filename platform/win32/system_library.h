// The system's password libraries, loaded from the system directory by full
// path. A bare name would go through the search path, where a file planted
// beside the saver or in the current folder would be loaded instead.
#pragma once

#include <string>

namespace vorlash::win32 {

// "<directory>\<name>"; empty when either part is empty.
std::string JoinSystemPath(const std::string& directory, const char* name);

// Null when the system directory is unknown or the library is not there.
void* LoadFromSystemDirectory(const char* name);

}  // namespace vorlash::win32
