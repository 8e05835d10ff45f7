// Baseline greyscale JFIF files through libjpeg, with an XMP packet.
#pragma once

#include <string>

#include "tools/grey_image.h"

namespace vorlash::tools {

// Writes `image` as a baseline, 8-bit, one-component, Huffman-coded,
// single-scan JFIF file with one XMP APP1 segment describing it. False when
// the file cannot be opened.
bool WriteGreyJpeg(const std::string& path, const GreyImage& image, int quality,
                   const std::string& title, const std::string& description);

// Decodes a greyscale JPEG file; false when it cannot be read.
bool ReadGreyJpeg(const std::string& path, GreyImage* image);

// The XMP packet for one image, padded to a fixed size as image editors do
// so that it can be rewritten in place.
std::string MakeXmpPacket(const std::string& title, const std::string& description, int width,
                          int height);

}  // namespace vorlash::tools
