/*
 * Turns raw RGBA pixels into a PNG byte stream in memory, with zlib doing the compression and
 * checksums. Rows are filtered one after another into a single buffer, which is deflated in one
 * call and then wrapped in chunks behind the signature. The helpers append to the vector they are
 * given, so the order of calls is the order of bytes in the stream.
 */
#include "tools/png_file.h"

#include <cstdlib>

#include <zlib.h>

namespace vorlash::tools {

namespace {

void PutU32BigEndian(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v >> 24));
  out->push_back(static_cast<uint8_t>(v >> 16));
  out->push_back(static_cast<uint8_t>(v >> 8));
  out->push_back(static_cast<uint8_t>(v));
}

void PutChunk(std::vector<uint8_t>* out, const char type[4], const std::vector<uint8_t>& data) {
  PutU32BigEndian(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because the CRC covers the type and data but not the
  // length.
  size_t typeAt = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  uLong crc = crc32(0L, out->data() + typeAt, static_cast<uInt>(4 + data.size()));
  PutU32BigEndian(out, static_cast<uint32_t>(crc));
}

// Picks the neighbour closest to a + b - c, ties going to a, then b; decoders rely on that order.
// With a=10, b=20, c=12 the estimate is 18, the distances are 8, 2 and 6, and b wins.
uint8_t Paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// One filtered row: the filter of the five that leaves the smallest sum of
// magnitudes, the usual guess at what deflates best.
void PutFilteredRow(std::vector<uint8_t>* out, const uint8_t* row, const uint8_t* above,
                    size_t length) {
  std::vector<uint8_t> best;
  long bestCost = -1;
  for (uint8_t filter = 0; filter < 5; ++filter) {
    std::vector<uint8_t> line(length + 1);
    line[0] = filter;
    long cost = 0;
    for (size_t i = 0; i < length; ++i) {
      // Four bytes back is the same channel of the pixel to the left; neighbours outside the
      // picture count as 0.
      int a = i >= 4 ? row[i - 4] : 0;
      int b = above ? above[i] : 0;
      int c = (above && i >= 4) ? above[i - 4] : 0;
      int predicted = 0;
      switch (filter) {
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = Paeth(a, b, c); break;
      }
      // Wraps modulo 256, so 3 predicted as 5 stores 254, which the cost below counts as 2.
      uint8_t v = static_cast<uint8_t>(row[i] - predicted);
      line[i + 1] = v;
      cost += v < 128 ? v : 256 - v;
    }
    // Strictly less, so a tie keeps the lower filter number.
    if (bestCost < 0 || cost < bestCost) {
      bestCost = cost;
      best.swap(line);
    }
  }
  out->insert(out->end(), best.begin(), best.end());
}

}  // namespace

// Needs width * height * 4 bytes in `rgba`; the result is empty if compression fails.
std::vector<uint8_t> EncodeRgbaPng(int width, int height, const std::vector<uint8_t>& rgba) {
  const size_t stride = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> filtered;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rgba.data() + y * stride;
    PutFilteredRow(&filtered, row, y > 0 ? row - stride : nullptr, stride);
  }
  // Capacity going into compress2, actual length coming out, hence the resize afterwards.
  uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    return {};
  }
  packed.resize(packedSize);

  std::vector<uint8_t> header;
  PutU32BigEndian(&header, static_cast<uint32_t>(width));
  PutU32BigEndian(&header, static_cast<uint32_t>(height));
  header.push_back(8);  // bits per sample
  header.push_back(6);  // RGBA
  header.push_back(0);  // deflate
  header.push_back(0);  // adaptive filtering
  header.push_back(0);  // not interlaced

  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> out(kSignature, kSignature + 8);
  PutChunk(&out, "IHDR", header);
  PutChunk(&out, "IDAT", packed);
  PutChunk(&out, "IEND", {});
  return out;
}

}  // namespace vorlash::tools
