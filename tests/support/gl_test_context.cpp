#include "tests/support/gl_test_context.h"

#include <GL/osmesa.h>

#include <cstddef>

namespace vorlash::testing {

GlTestContext::GlTestContext(int width, int height)
    : width_(width), height_(height), buffer_(static_cast<std::size_t>(width) * height * 4) {
  OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
  if (!ctx) return;
  if (!OSMesaMakeCurrent(ctx, buffer_.data(), GL_UNSIGNED_BYTE, width, height)) {
    OSMesaDestroyContext(ctx);
    return;
  }
  context_ = ctx;
}

GlTestContext::~GlTestContext() {
  if (context_) {
    OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
    OSMesaDestroyContext(static_cast<OSMesaContext>(context_));
  }
}

namespace {

void* OsMesaFunction(const char* name) {
  return reinterpret_cast<void*>(OSMesaGetProcAddress(name));
}

}  // namespace

GlFunctionLookup GlTestContext::Functions() { return &OsMesaFunction; }

uint32_t GlTestContext::PixelAt(int x, int y) const {
  const uint8_t* p = &buffer_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace vorlash::testing

// OSMesa keeps a few driver blocks until process exit; under LeakSanitizer
// only leaks of our own should count. Weak, so that a test may bring its own.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libOSMesa.so\n";
}
