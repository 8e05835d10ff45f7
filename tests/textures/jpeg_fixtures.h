// JPEG streams made on the spot with the library's compressor, bytes that
// end right at an unreadable page, and a resource table the loader can see.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorlash::testing {

using Bytes = std::vector<uint8_t>;

struct MarkerSegment {
  int code;  // JPEG_APP0 + n or JPEG_COM
  Bytes data;
};

struct JpegOptions {
  int components = 1;        // 1 grey, 3 RGB
  bool fullChroma = false;   // RGB without chroma subsampling
  std::vector<MarkerSegment> markers;
  bool tablesOnly = false;   // abbreviated stream: tables, no image
};

// Samples packed row by row, top row first.
Bytes EncodeJpeg(uint32_t width, uint32_t height, const Bytes& samples,
                 const JpegOptions& options = {});

// An image made of flat 8 x 8 blocks, which quality 100 keeps nearly exact.
// colour(blockX, blockY, component) gives each block's sample.
Bytes BlockImage(uint32_t width, uint32_t height, int components,
                 const std::function<uint8_t(uint32_t, uint32_t, int)>& colour);

// Read-only copy of some bytes whose last byte sits just before a page that
// cannot be touched: reading one byte too far faults.
class GuardedBytes {
 public:
  explicit GuardedBytes(const Bytes& bytes);
  ~GuardedBytes();
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  const unsigned char* data() const { return data_; }
  uint32_t size() const { return size_; }

 private:
  void* mapping_ = nullptr;
  size_t mappingSize_ = 0;
  const unsigned char* data_ = nullptr;
  uint32_t size_ = 0;
};

// Resources for FindResourceBytes while a test runs.
void InstallTestResources();
void ServeResource(const std::string& name, const unsigned char* data, uint32_t byteCount);
void RemoveTestResources();

}  // namespace vorlash::testing
