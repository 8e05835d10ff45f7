// The GL tests' context: headless OSMesa on Linux (real Mesa, no X server),
// a WGL context on a small window of its own on Windows.
#pragma once

#include <cstdint>
#include <vector>

#include "render/gl_buffers.h"
#include "render/gl_function_lookup.h"

namespace vorlash::testing {

class GlTestContext {
 public:
  GlTestContext(int width, int height);
  ~GlTestContext();
  GlTestContext(const GlTestContext&) = delete;
  GlTestContext& operator=(const GlTestContext&) = delete;

  bool ok() const { return context_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }

  // RGBA of a pixel, counted from the bottom left as GL does.
  uint32_t PixelAt(int x, int y) const;
  // Entry points beyond OpenGL 1.1 of the current context.
  static GlFunctionLookup Functions();
  // Bytes in the buffer bound to GL_ARRAY_BUFFER; -1 where the context cannot tell.
  static int BoundArrayBufferBytes() {
    const GlFunctionLookup lookup = Functions();
    using GetBufferParameter = void(VORLASH_GL_CALL*)(unsigned, unsigned, int*);
    const auto get = lookup ? reinterpret_cast<GetBufferParameter>(lookup("glGetBufferParameteriv"))
                            : nullptr;
    int bytes = -1;
    if (get != nullptr) get(kGlArrayBuffer, 0x8764 /* GL_BUFFER_SIZE */, &bytes);
    return bytes;
  }
  // The whole picture (OSMesa only: the buffer it draws into).
  const std::vector<uint8_t>& buffer() const { return buffer_; }

 private:
  void* context_ = nullptr;
  int width_;
  int height_;
  std::vector<uint8_t> buffer_;
};

}  // namespace vorlash::testing
