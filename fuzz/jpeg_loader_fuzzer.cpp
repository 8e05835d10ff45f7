// Any bytes as an image resource, loaded in a headless GL context: no crash,
// no leak, and not one byte read past the resource. The JPEG library is the
// system's and not instrumented, so the bytes are served from the end of a
// mapping whose next page is inaccessible: any read past the last byte, by
// the loader or by the library, faults at once.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <GL/gl.h>
#include <jpeglib.h>

#include "tests/support/gl_test_context.h"
#include "textures/mask_texture.h"
#include "textures/resource_lookup.h"

namespace {

const unsigned char* g_data = nullptr;
uint32_t g_size = 0;

bool ServeInput(const char* name, vorlash::ResourceBytes* out) {
  (void)name;
  out->data = g_data;
  out->byteCount = g_size;
  return true;
}

struct QuietErrors {
  jpeg_error_mgr standard;
  std::jmp_buf jumpBuffer;
};

void JumpOut(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<QuietErrors*>(cinfo->err)->jumpBuffer, 1);
}
void SayNothing(j_common_ptr) {}

// Samples the header declares. A few bytes can declare an image of 65500 x
// 65500; decoding that much only measures the machine, so such inputs are
// passed over, as the JPEG library's own fuzzers do. Zero when the header
// does not even read.
uint64_t DeclaredSamples(const uint8_t* data, size_t size) {
  jpeg_decompress_struct cinfo;
  QuietErrors errors;
  cinfo.err = jpeg_std_error(&errors.standard);
  errors.standard.error_exit = JumpOut;
  errors.standard.output_message = SayNothing;
  if (setjmp(errors.jumpBuffer)) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  const uint64_t samples =
      static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height * cinfo.num_components;
  jpeg_destroy_decompress(&cinfo);
  return samples;
}

constexpr uint64_t kMaxSamples = 4u << 20;
// Beyond this no image can be allocated or handed to GL, so the loader must
// refuse it before decoding anything: such inputs are quick and stay in,
// which is how a size computation that wraps (on a 32-bit build) is found.
constexpr uint64_t kRefusedSamples = 0x7FFFFFFF;

// The input copied so that its last byte is the last readable one.
class GuardedCopy {
 public:
  GuardedCopy(const uint8_t* data, size_t size) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t dataPages = (size + page - 1) / page;
    length_ = (dataPages + 1) * page;
    void* mapping = mmap(nullptr, length_, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return;
    mapping_ = static_cast<unsigned char*>(mapping);
    unsigned char* guard = mapping_ + dataPages * page;
    start_ = guard - size;
    if (size > 0) std::memcpy(start_, data, size);
    mprotect(mapping_, dataPages * page, PROT_READ);
    mprotect(guard, page, PROT_NONE);
  }
  ~GuardedCopy() {
    if (mapping_ != nullptr) munmap(mapping_, length_);
  }
  const unsigned char* data() const { return start_; }

 private:
  unsigned char* mapping_ = nullptr;
  unsigned char* start_ = nullptr;
  size_t length_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static vorlash::testing::GlTestContext context(16, 16);
  if (!context.ok()) {
    std::fprintf(stderr, "jpeg_loader_fuzzer: no OSMesa context\n");
    return 1;
  }
  vorlash::SetResourceLookup(ServeInput);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0) {
    const uint64_t samples = DeclaredSamples(data, size);
    if (samples > kMaxSamples && samples <= kRefusedSamples) return -1;
  }

  GuardedCopy copy(data, size);
  if (copy.data() == nullptr) return 0;
  g_data = copy.data();
  g_size = static_cast<uint32_t>(size);
  vorlash::MaskTexture texture = {};
  if (vorlash::LoadMaskTexture(&texture, "JPEG_DISCS_MASK")) {
    // Each input starts from an empty context again.
    GLuint name = texture.textureName;
    glDeleteTextures(1, &name);
  }
  g_data = nullptr;
  g_size = 0;
  return 0;
}
