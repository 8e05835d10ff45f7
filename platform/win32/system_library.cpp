/*
 * Builds a full path from the system directory and a file name and loads the library from it; each
 * successful load adds a reference.
 */
#include "platform/win32/system_library.h"

#include "platform/win32/win32_headers.h"

namespace vorlash::win32 {

std::string JoinSystemPath(const std::string& directory, const char* name) {
  if (directory.empty() || name == nullptr || *name == '\0') return std::string();
  std::string path = directory;
  // "C:\Windows" gets a separator; "C:\" already ends in one.
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  path += name;
  return path;
}

void* LoadFromSystemDirectory(const char* name) {
  char directory[MAX_PATH + 1];
  const UINT length = GetSystemDirectoryA(directory, sizeof directory);
  // When the buffer is too short, the call returns the size it needs, which must not be used as a
  // text length.
  if (length == 0 || length >= sizeof directory) return nullptr;
  const std::string path = JoinSystemPath(std::string(directory, length), name);
  if (path.empty()) return nullptr;
  return LoadLibraryA(path.c_str());
}

}  // namespace vorlash::win32
