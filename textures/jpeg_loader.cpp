#include "textures/jpeg_loader.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <jerror.h>

#include "textures/image_size.h"
#include "textures/mask_texture.h"
#include "textures/resource_lookup.h"

namespace vorlash {

namespace {

void DoNothing(j_decompress_ptr) {}

// Only asked for when the stream ends before its end-of-image marker, since
// the whole resource is in the buffer from the start. Answering true with no
// data would let the library read on past the resource, so hand it a fake
// end-of-image marker: it warns once and finishes on what it has.
boolean FillInputBuffer(j_decompress_ptr cinfo) {
  static const JOCTET fakeEndOfImage[2] = {0xFF, JPEG_EOI};
  WARNMS(cinfo, JWRN_JPEG_EOF);
  cinfo->src->next_input_byte = fakeEndOfImage;
  cinfo->src->bytes_in_buffer = sizeof fakeEndOfImage;
  return TRUE;
}

// Passes over marker segments the decoder does not use, in place; a count
// beyond the end stops at the end.
void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = cinfo->src;
  size_t step = static_cast<unsigned long>(count);
  if (step > source->bytes_in_buffer) step = source->bytes_in_buffer;
  source->next_input_byte += step;
  source->bytes_in_buffer -= step;
}

}  // namespace

void LoaderErrorExit(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  LoaderErrorManager* manager = reinterpret_cast<LoaderErrorManager*>(cinfo->err);
  std::longjmp(manager->jumpBuffer, 1);
}

void AttachResourceSource(j_decompress_ptr cinfo, const ResourceSpan* span) {
  if (cinfo->src == nullptr) {
    void* block = (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo),
                                             JPOOL_PERMANENT, sizeof(jpeg_source_mgr));
    cinfo->src = static_cast<jpeg_source_mgr*>(block);
  }
  jpeg_source_mgr* source = cinfo->src;
  source->init_source = DoNothing;
  source->fill_input_buffer = FillInputBuffer;
  source->skip_input_data = SkipInputData;
  source->resync_to_restart = jpeg_resync_to_restart;
  source->term_source = DoNothing;
  source->next_input_byte = span != nullptr ? span->data : nullptr;
  source->bytes_in_buffer = span != nullptr ? span->byteCount : 0;
}

bool LoadMaskTexture(MaskTexture* texture, const char* resourceName) {
  if (texture == nullptr) return false;

  jpeg_decompress_struct cinfo;
  LoaderErrorManager errorManager;
  // Both are read by the trap after a jump, so they must survive longjmp.
  ResourceSpan* volatile span = nullptr;
  unsigned char* volatile ownedPixels = nullptr;

  cinfo.err = jpeg_std_error(&errorManager.standard);
  errorManager.standard.error_exit = LoaderErrorExit;

  if (setjmp(errorManager.jumpBuffer)) {
    // Creation marks the decompressor as holding no memory before it can
    // fail, so destroying is safe from any point.
    jpeg_destroy_decompress(&cinfo);
    delete span;
    // A half-filled buffer would never be freed by anyone else.
    if (ownedPixels != nullptr) {
      std::free(ownedPixels);
      texture->pixels = nullptr;
    }
    return false;
  }

  jpeg_create_decompress(&cinfo);

  ResourceBytes bytes = {nullptr, 0};
  if (!FindResourceBytes(resourceName, &bytes) || bytes.byteCount == 0 ||
      bytes.data == nullptr) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }

  span = new (std::nothrow) ResourceSpan{bytes.data, bytes.byteCount};
  if (span == nullptr) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }

  AttachResourceSource(&cinfo, span);
  // The library's whole-image buffers (progressive and multi-scan images)
  // stay within this; past it the library stops with an error instead.
  cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_read_header(&cinfo, TRUE);

  // Sizes come from the stream; a header whose sizes do not fit is a bad
  // image, never a wrapped-around or absurd allocation. Checked before the
  // decoder sets up its own buffers for those sizes.
  jpeg_calc_output_dimensions(&cinfo);
  ImageBytes sizes;
  unsigned char* pixels = nullptr;
  if (CheckedImageBytes(cinfo.output_width, cinfo.output_height,
                        static_cast<uint32_t>(cinfo.output_components), &sizes) &&
      sizes.total <= kMaxDecodedImageBytes) {
    jpeg_start_decompress(&cinfo);
    texture->width = cinfo.output_width;
    texture->height = cinfo.output_height;
    texture->bitsPerPixel = 8 * cinfo.output_components;
    // One zeroed row of slack after the image: GLU, when it stretches a
    // side to a power of two, reads one row past the last.
    pixels = static_cast<unsigned char*>(std::malloc(sizes.total + sizes.row));
  }
  if (pixels == nullptr) {
    jpeg_destroy_decompress(&cinfo);
    delete span;
    return false;
  }
  std::memset(pixels, 0, sizes.total + sizes.row);
  ownedPixels = pixels;
  texture->pixels = pixels;

  const size_t rowLength = sizes.row;
  const size_t totalBytes = sizes.total;
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                              JPOOL_IMAGE,
                                              static_cast<JDIMENSION>(rowLength), 1);
  size_t offset = 0;
  // Our source never suspends, so each read delivers one line; the bound on
  // the offset only keeps the copy inside the buffer whatever happens.
  while (cinfo.output_scanline < cinfo.output_height && offset + rowLength <= totalBytes) {
    jpeg_read_scanlines(&cinfo, row, 1);
    std::memcpy(pixels + offset, row[0], rowLength);
    offset += rowLength;
  }

  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  delete span;
  span = nullptr;
  ownedPixels = nullptr;

  return UploadMaskTexture(texture);
}

}  // namespace vorlash
