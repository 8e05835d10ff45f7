// OpenGL 1.5's buffer objects, found at run time. OpenGL 1.1 stays the floor:
// where they are missing, vertex arrays come from client memory as before.
#pragma once

#include <cstddef>

#include "render/gl_function_lookup.h"

// GL's calling convention, without the system headers that GL/gl.h needs.
#ifdef _WIN32
#define VORLASH_GL_CALL __stdcall
#else
#define VORLASH_GL_CALL
#endif

namespace vorlash {

constexpr unsigned kGlArrayBuffer = 0x8892;         // GL_ARRAY_BUFFER
constexpr unsigned kGlArrayBufferBinding = 0x8894;  // GL_ARRAY_BUFFER_BINDING
constexpr unsigned kGlStreamDraw = 0x88E0;          // GL_STREAM_DRAW

// GLsizei, GLuint and GLenum are int, unsigned int and unsigned int on every
// platform; GLsizeiptr is as wide as a pointer.
struct GlBufferApi {
  void(VORLASH_GL_CALL* genBuffers)(int count, unsigned* names) = nullptr;
  void(VORLASH_GL_CALL* bindBuffer)(unsigned target, unsigned name) = nullptr;
  void(VORLASH_GL_CALL* bufferData)(unsigned target, ptrdiff_t size, const void* data,
                                    unsigned usage) = nullptr;

  bool Available() const { return genBuffers && bindBuffer && bufferData; }
};

// Whether a GL_VERSION string ("major.minor[.release][ vendor text]") names
// at least major.minor. Anything else, including OpenGL ES, answers false.
bool GlVersionAtLeast(const char* version, int major, int minor);

// The context must be current. Empty (not Available) below OpenGL 1.5, without
// a lookup, or where any of the entry points is missing.
GlBufferApi LoadGlBufferApi(GlFunctionLookup lookup);
// The same for a context that answers this GL_VERSION.
GlBufferApi LoadGlBufferApi(const char* version, GlFunctionLookup lookup);

}  // namespace vorlash
