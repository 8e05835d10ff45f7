// vorlash-make-images <resources-dir>
//
// Draws the saver's three mask images and its icon group and writes them
// into the given folder. Everything is computed from fixed constants, so two
// runs write the same bytes. After writing, each JPEG is decoded again and
// its measurements are printed, so a change to a drawing shows at once
// whether the stored picture still has the wanted greys.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cloud_noise.h"
#include "tools/disc_motifs.h"
#include "tools/icon_file.h"
#include "tools/jpeg_file.h"
#include "tools/logo_wordmark.h"

namespace vorlash::tools {
namespace {

// High enough that each disc cell keeps its mean grey within a level and
// the logo's black stays black.
constexpr int kJpegQuality = 94;

// Gives -1 when the file cannot be opened. Binary mode makes the offset at the end a plain byte
// count. The result is only printed, so a -1 shows in the report without failing the run.
long FileSize(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fclose(f);
  return size;
}

// Measures each cell of the decoded sheet against its target in kDiscCellMeans. The loops run over
// the fixed cell sizes, so the image must be at least 512 x 64.
void ReportDiscs(const GreyImage& img) {
  for (int k = 0; k < kDiscCellCount; ++k) {
    double sum = 0;
    int cornerMax = 0;
    for (int y = 0; y < kDiscCellSize; ++y) {
      for (int x = 0; x < kDiscCellSize; ++x) {
        int v = img.pixels[static_cast<size_t>(y) * img.width + k * kDiscCellSize + x];
        sum += v;
        // Distances are taken from pixel centres, and the middle of a cell lies between pixels 31
        // and 32: x = 31 gives -0.5, x = 32 gives 0.5.
        double dx = x + 0.5 - kDiscCellSize / 2.0, dy = y + 0.5 - kDiscCellSize / 2.0;
        // DrawCell leaves everything from radius 31 outward black, so any grey found here came
        // from the JPEG round trip.
        if (dx * dx + dy * dy > 33.0 * 33.0 && v > cornerMax) cornerMax = v;
      }
    }
    std::printf("  cell %d: mean %.2f (wanted %.0f), brightest beyond radius 33: %d\n", k,
                sum / (kDiscCellSize * kDiscCellSize), kDiscCellMeans[k], cornerMax);
  }
}

// The three bands leave gaps at 32..127 and 192..223, so their percentages need not add up to 100.
void ReportClouds(const GreyImage& img) {
  double sum = 0;
  size_t low = 0, mid = 0, high = 0;
  int lo = 255, hi = 0;
  for (uint8_t v : img.pixels) {
    sum += v;
    if (v < 32) ++low;
    if (v >= 128 && v <= 191) ++mid;
    if (v > 223) ++high;
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  // A double, so that the divisions below keep their fractions: 65536 of 262144 pixels prints as
  // 25.00%.
  double n = static_cast<double>(img.pixels.size());
  std::printf("  mean %.2f, 128..191 %.2f%%, below 32 %.2f%%, above 223 %.2f%%, range %d..%d\n",
              sum / n, 100 * mid / n, 100 * low / n, 100 * high / n, lo, hi);
}

void ReportLogo(const GreyImage& img) {
  // The bounds start inverted so that the first bright pixel sets all four. If no pixel reaches
  // 128, a 512 x 32 image reports columns 512..-1 and rows 32..-1.
  int x0 = img.width, x1 = -1, y0 = img.height, y1 = -1, strayMax = 0;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      int v = img.pixels[static_cast<size_t>(y) * img.width + x];
      bool inBox = x >= kLogoLeft && x <= kLogoRight && y >= kLogoTop && y <= kLogoBottom;
      if (!inBox && v > strayMax) strayMax = v;
      if (v >= 128) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
    }
  }
  std::printf("  lettering (grey >= 128) in columns %d..%d, rows %d..%d; brightest outside: %d\n",
              x0, x1, y0, y1, strayMax);
}

// The report measures the decoded file, not the image passed in, so it includes the compression
// loss. Only a failed write or read returns false; measurements off their targets do not.
bool WriteAndReport(const std::string& dir, const char* file, const GreyImage& image,
                    const char* title, const char* description, void (*report)(const GreyImage&)) {
  std::string path = dir + "/" + file;
  if (!WriteGreyJpeg(path, image, kJpegQuality, title, description)) {
    std::fprintf(stderr, "vorlash-make-images: cannot write %s\n", path.c_str());
    return false;
  }
  GreyImage decoded;
  if (!ReadGreyJpeg(path, &decoded)) {
    std::fprintf(stderr, "vorlash-make-images: cannot read back %s\n", path.c_str());
    return false;
  }
  std::printf("%s: %s, %d x %d, %ld bytes\n", title, file, decoded.width, decoded.height,
              FileSize(path));
  report(decoded);
  return true;
}

// The &= does not short-circuit, so a failed image still lets the later ones be written, while one
// failure is enough for exit code 1.
int Run(const std::string& dir) {
  bool ok = true;
  ok &= WriteAndReport(dir, "discs_mask.jpg", DrawDiscsMask(), "JPEG_DISCS_MASK",
                       "Eight disc motifs in 64 x 64 cells: star, soft disc, ring, breaking wave, "
                       "then the same four twisted about their centres.",
                       ReportDiscs);
  ok &= WriteAndReport(dir, "clouds_mask.jpg", DrawCloudsMask(), "JPEG_CLOUDS_MASK",
                       "Soft cloud noise at many scales, seamless left to right and top to bottom.",
                       ReportClouds);
  ok &= WriteAndReport(dir, "logo_mask.jpg", DrawLogoMask(), "LOGO_MASK",
                       "The VORLASH wordmark, white on black.", ReportLogo);

  std::string iconPath = dir + "/vorlash.ico";
  // The icon is not read back. False can also mean that an image failed to encode, not just that
  // the file could not be written.
  if (WriteIconFile(iconPath, KaleidoscopeIconGroup())) {
    std::printf("icon group: vorlash.ico, 32 x 32 and 16 x 16 in 16 colours, 48, 32 and 16 in "
                "32 bits, 256 x 256 PNG, %ld bytes\n",
                FileSize(iconPath));
  } else {
    std::fprintf(stderr, "vorlash-make-images: cannot write %s\n", iconPath.c_str());
    ok = false;
  }
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace vorlash::tools

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorlash-make-images <resources-dir>\n");
    // Distinct from the 1 that Run returns when an output fails.
    return 2;
  }
  return vorlash::tools::Run(argv[1]);
}
