// The pieces that drive the JPEG library for LoadMaskTexture: the error trap
// and the source manager that reads a resource where it lies.
#pragma once

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>

#include <csetjmp>
#include <cstdint>

#include <jpeglib.h>

namespace vorlash {

// The largest decoded image the loader takes: a single-channel 16384 x 16384
// texture, the largest side GL implementations commonly accept. The stored
// masks are a megabyte at most.
constexpr size_t kMaxDecodedImageBytes = size_t{256} << 20;
// The decoder's own whole-image buffers hold two bytes a sample.
constexpr long kMaxDecoderMemory = 512L << 20;

// Standard manager first, so the library's error pointer addresses the whole
// record and LoaderErrorExit can reach the jump buffer through it.
struct LoaderErrorManager {
  jpeg_error_mgr standard;
  std::jmp_buf jumpBuffer;
};

// The resource's bytes, read in place and never written.
struct ResourceSpan {
  const unsigned char* data;
  uint32_t byteCount;
};

// Writes the library's message to standard error, then jumps back to the
// loader's trap with 1. Never returns.
void LoaderErrorExit(j_common_ptr cinfo);

// Installs a source manager that serves the span's bytes. Call once, after
// jpeg_create_decompress and before jpeg_read_header.
void AttachResourceSource(j_decompress_ptr cinfo, const ResourceSpan* span);

}  // namespace vorlash
