#include "tests/textures/jpeg_fixtures.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <jpeglib.h>

#include "textures/resource_lookup.h"

namespace vorlash::testing {

Bytes EncodeJpeg(uint32_t width, uint32_t height, const Bytes& samples,
                 const JpegOptions& options) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);

  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);

  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = options.components;
  cinfo.in_color_space = options.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  if (options.fullChroma) {
    cinfo.comp_info[0].h_samp_factor = 1;
    cinfo.comp_info[0].v_samp_factor = 1;
  }

  if (options.tablesOnly) {
    jpeg_write_tables(&cinfo);
  } else {
    jpeg_start_compress(&cinfo, TRUE);
    for (const MarkerSegment& marker : options.markers) {
      jpeg_write_marker(&cinfo, marker.code, marker.data.data(),
                        static_cast<unsigned int>(marker.data.size()));
    }
    const size_t rowBytes = static_cast<size_t>(width) * options.components;
    while (cinfo.next_scanline < cinfo.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(&samples[cinfo.next_scanline * rowBytes]);
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
  }
  jpeg_destroy_compress(&cinfo);

  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

Bytes BlockImage(uint32_t width, uint32_t height, int components,
                 const std::function<uint8_t(uint32_t, uint32_t, int)>& colour) {
  Bytes samples(static_cast<size_t>(width) * height * components);
  size_t i = 0;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) samples[i++] = colour(x / 8, y / 8, c);
  return samples;
}

GuardedBytes::GuardedBytes(const Bytes& bytes) : size_(static_cast<uint32_t>(bytes.size())) {
#ifdef _WIN32
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const size_t page = system.dwPageSize;
#else
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
  const size_t dataPages = (bytes.size() + page - 1) / page + 1;
  mappingSize_ = (dataPages + 1) * page;
#ifdef _WIN32
  void* mapping = VirtualAlloc(nullptr, mappingSize_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (mapping == nullptr) {
#else
  void* mapping = mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) {
#endif
    size_ = 0;
    return;
  }
  mapping_ = mapping;
  unsigned char* guard = static_cast<unsigned char*>(mapping) + dataPages * page;
  unsigned char* start = guard - bytes.size();
  if (!bytes.empty()) std::memcpy(start, bytes.data(), bytes.size());
#ifdef _WIN32
  DWORD previous = 0;
  VirtualProtect(mapping, dataPages * page, PAGE_READONLY, &previous);
  VirtualProtect(guard, page, PAGE_NOACCESS, &previous);
#else
  mprotect(mapping, dataPages * page, PROT_READ);
  mprotect(guard, page, PROT_NONE);
#endif
  data_ = start;
}

GuardedBytes::~GuardedBytes() {
#ifdef _WIN32
  if (mapping_ != nullptr) VirtualFree(mapping_, 0, MEM_RELEASE);
#else
  if (mapping_ != nullptr) munmap(mapping_, mappingSize_);
#endif
}

namespace {

std::map<std::string, ResourceBytes>& Resources() {
  static std::map<std::string, ResourceBytes> resources;
  return resources;
}

bool LookUp(const char* name, ResourceBytes* out) {
  auto found = Resources().find(name);
  if (found == Resources().end()) return false;
  *out = found->second;
  return true;
}

}  // namespace

void InstallTestResources() {
  Resources().clear();
  SetResourceLookup(LookUp);
}

void ServeResource(const std::string& name, const unsigned char* data, uint32_t byteCount) {
  Resources()[name] = ResourceBytes{data, byteCount};
}

void RemoveTestResources() {
  SetResourceLookup(nullptr);
  Resources().clear();
}

}  // namespace vorlash::testing
