#include "platform/linux/egl_words.h"

#include <cstring>

namespace vorlash {

bool HasWord(const char* list, const char* word) {
  if (list == nullptr) return false;
  const size_t length = std::strlen(word);
  for (const char* at = std::strstr(list, word); at != nullptr; at = std::strstr(at + 1, word)) {
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

bool EglOffersDesktopGl(int major, int minor, const char* clientApis) {
  return (major > 1 || (major == 1 && minor >= 4)) && HasWord(clientApis, "OpenGL");
}

}  // namespace vorlash
