/*
 * Writes greyscale pictures as JPEG files with an embedded XMP description, and reads such files
 * back into bytes, both through libjpeg. Writing follows a fixed order: settings, start, the XMP
 * segment, the rows from the top down, then finish. Reading returns just size and pixels, not the
 * metadata, and as JPEG is lossy the greys may differ slightly from those written.
 */
#include "tools/jpeg_file.h"

#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace vorlash::tools {

namespace {

constexpr char kXmpNamespace[] = "http://ns.adobe.com/xap/1.0/";
constexpr size_t kXmpPacketSize = 4096;

// Works in one pass over the input, so the ampersands it adds are not escaped again. Apostrophes
// stay as they are, which is valid because the results go into element text.
std::string EscapeXml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string MakeXmpPacket(const std::string& title, const std::string& description, int width,
                          int height) {
  // The begin attribute holds the UTF-8 byte order mark, so title and description must be UTF-8 as
  // well.
  std::string body =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description rdf:about=\"\"\n"
      "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
      "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
      "    xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"\n"
      "    xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\">\n"
      "   <xmp:CreatorTool>vorlash-make-images</xmp:CreatorTool>\n"
      "   <dc:format>image/jpeg</dc:format>\n"
      "   <dc:title>\n    <rdf:Alt>\n     <rdf:li xml:lang=\"x-default\">" + EscapeXml(title) +
      "</rdf:li>\n    </rdf:Alt>\n   </dc:title>\n"
      "   <dc:description>\n    <rdf:Alt>\n     <rdf:li xml:lang=\"x-default\">" +
      EscapeXml(description) + "</rdf:li>\n    </rdf:Alt>\n   </dc:description>\n"
      "   <dc:creator>\n    <rdf:Seq>\n     <rdf:li>vorlash-saver</rdf:li>\n    </rdf:Seq>\n"
      "   </dc:creator>\n"
      "   <tiff:ImageWidth>" + std::to_string(width) + "</tiff:ImageWidth>\n"
      "   <tiff:ImageLength>" + std::to_string(height) + "</tiff:ImageLength>\n"
      "   <tiff:BitsPerSample>\n    <rdf:Seq>\n     <rdf:li>8</rdf:li>\n    </rdf:Seq>\n"
      "   </tiff:BitsPerSample>\n"
      "   <tiff:PhotometricInterpretation>1</tiff:PhotometricInterpretation>\n"
      "   <tiff:SamplesPerPixel>1</tiff:SamplesPerPixel>\n"
      "   <photoshop:ColorMode>1</photoshop:ColorMode>\n"
      "  </rdf:Description>\n"
      " </rdf:RDF>\n"
      "</x:xmpmeta>\n";
  const std::string trailer = "<?xpacket end=\"w\"?>";
  // Padding: lines of blanks up to the fixed packet size.
  while (body.size() + trailer.size() < kXmpPacketSize) {
    // The loop condition keeps room at 1 or more, so room - 1 cannot wrap. With 250 bytes to fill,
    // the passes add 100, 100 and 50, newline included, and the packet ends at exactly 4096. A
    // body that is already too long gets no padding and the packet is larger.
    size_t room = kXmpPacketSize - body.size() - trailer.size();
    size_t line = room > 100 ? 99 : room - 1;
    body.append(line, ' ');
    body += '\n';
  }
  return body + trailer;
}

bool WriteGreyJpeg(const std::string& path, const GreyImage& image, int quality,
                   const std::string& title, const std::string& description) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;

  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // The error handler has to be in place before the create call, which may already report through
  // it.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);

  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  // Needs the input colour space set above, and resets the other parameters, so each setting of
  // our own must come after it.
  jpeg_set_defaults(&cinfo);  // one component, JFIF header, sequential, one scan
  jpeg_set_quality(&cinfo, quality, TRUE);  // baseline quantisation tables
  cinfo.optimize_coding = TRUE;             // Huffman tables fitted to the picture
  cinfo.dct_method = JDCT_ISLOW;            // integer DCT: output independent of the CPU
  cinfo.write_JFIF_header = TRUE;
  cinfo.density_unit = 1;
  cinfo.X_density = 72;
  cinfo.Y_density = 72;
  jpeg_start_compress(&cinfo, TRUE);

  // sizeof counts the terminating zero, which readers expect between the namespace and the packet:
  // 29 bytes, then the packet.
  std::string xmp = std::string(kXmpNamespace, sizeof kXmpNamespace) +
                    MakeXmpPacket(title, description, image.width, image.height);
  // Extra markers are accepted only after the start call and before the first row; here the
  // segment lands right behind the JFIF header.
  jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(xmp.data()),
                    static_cast<unsigned int>(xmp.size()));

  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg's row type is not const, but compression only reads the samples. In a picture 512
    // wide, row 10 starts at byte 5120.
    JSAMPROW row = const_cast<JSAMPROW>(&image.pixels[static_cast<size_t>(cinfo.next_scanline) *
                                                      image.width]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // With fitted Huffman tables the coded data is written here, so this must come before the file
  // is closed.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(file) == 0;
}

bool ReadGreyJpeg(const std::string& path, GreyImage* image) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  // Reading the header picks a default output space, so this override belongs between it and the
  // start call. It gives one byte per pixel, as the buffer below assumes.
  cinfo.out_color_space = JCS_GRAYSCALE;
  jpeg_start_decompress(&cinfo);
  // The output size is settled once decompression has started.
  image->width = static_cast<int>(cinfo.output_width);
  image->height = static_cast<int>(cinfo.output_height);
  image->pixels.assign(static_cast<size_t>(image->width) * image->height, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &image->pixels[static_cast<size_t>(cinfo.output_scanline) * image->width];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  return true;
}

}  // namespace vorlash::tools
