/*
 * Decides from the context's version string whether buffer objects can be expected, then fetches
 * their three entry points through the platform's lookup. The result is either complete or empty,
 * so callers can test it once and fall back to client arrays.
 */
#include "render/gl_buffers.h"

#include "render/gl_headers.h"

namespace vorlash {

namespace {

// Reads a decimal number of at most four digits; false without one.
bool ReadNumber(const char*& text, int* value) {
  if (*text < '0' || *text > '9') return false;
  int number = 0;
  for (int digits = 0; *text >= '0' && *text <= '9'; ++text, ++digits) {
    // A fifth digit is refused, which keeps the number at 9999 or below and the int from
    // overflowing.
    if (digits == 4) return false;
    number = number * 10 + (*text - '0');
  }
  *value = number;
  // The text now points past the digits, where GlVersionAtLeast looks for the dot.
  return true;
}

static_assert(sizeof(GLenum) == sizeof(unsigned) && sizeof(GLuint) == sizeof(unsigned) &&
                  sizeof(GLsizei) == sizeof(int),
              "GL's types as the buffer entry points declare them");

template <typename Function>
bool Find(GlFunctionLookup lookup, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(lookup(name));
  return *function != nullptr;
}

}  // namespace

bool GlVersionAtLeast(const char* version, int major, int minor) {
  if (version == nullptr) return false;
  int foundMajor = 0;
  int foundMinor = 0;
  if (!ReadNumber(version, &foundMajor) || *version != '.') return false;
  ++version;
  if (!ReadNumber(version, &foundMinor)) return false;
  // For 1.5, "2.1" passes on its major number alone and "1.4" fails on the minor.
  return foundMajor > major || (foundMajor == major && foundMinor >= minor);
}

GlBufferApi LoadGlBufferApi(GlFunctionLookup lookup) {
  return LoadGlBufferApi(reinterpret_cast<const char*>(glGetString(GL_VERSION)), lookup);
}

GlBufferApi LoadGlBufferApi(const char* version, GlFunctionLookup lookup) {
  GlBufferApi api;
  if (lookup == nullptr || !GlVersionAtLeast(version, 1, 5)) return api;
  if (Find(lookup, "glGenBuffers", &api.genBuffers) &&
      Find(lookup, "glBindBuffer", &api.bindBuffer) &&
      Find(lookup, "glBufferData", &api.bufferData)) {
    return api;
  }
  // A fresh struct drops pointers found before the one that was missing.
  return GlBufferApi();
}

}  // namespace vorlash
