/*
 * Tests the JPEG mask loader from stored bytes to GL texture, and its byte source alone. The
 * loader tests encode a small image, serve it under a resource name with an unreadable page right
 * after it, load it with standard error captured, then compare the record, the messages and the
 * texels read back. JPEG is lossy, so samples are compared within a tolerance. A second fixture
 * calls the decompressor's source slots directly on ten known bytes, without decoding. Resources
 * and GL context must be in place before a load, which SetUp sees to.
 */
#include "textures/jpeg_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/gl_test_context.h"
#include "tests/textures/jpeg_fixtures.h"
#include "textures/mask_texture.h"
#include "textures/resource_lookup.h"

#include <GL/gl.h>

namespace vorlash {
namespace {

using testing::Bytes;
using testing::EncodeJpeg;
using testing::GuardedBytes;
using testing::JpegOptions;

// A 4 by 2 grid of blocks gives 10, 50, 90, 130 over 130, 170, 210, 250, so a flipped image shows.
// The largest still fits a byte; bx 4 with by 1 would make 290 and wrap.
uint8_t GreyBlock(uint32_t bx, uint32_t by, int) {
  return static_cast<uint8_t>(10 + 40 * bx + 120 * by);
}

// Top left red, top right green, bottom left blue, bottom right white.
uint8_t QuadrantColour(uint32_t bx, uint32_t by, int c) {
  static const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  // Both block numbers must be 0 or 1: the top right block (1, 0) picks entry 1, the bottom left
  // (0, 1) entry 2.
  return colours[by * 2 + bx][c];
}

// Texture level 0 as GL holds it, rows in the order they were handed over.
Bytes ReadLevel0(GLuint name, GLenum format, int components) {
  // The texture stays bound afterwards.
  glBindTexture(GL_TEXTURE_2D, name);
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  Bytes texels(static_cast<size_t>(width) * height * components);
  // Packs rows tightly. GL's default alignment of 4 would pad a 1 by 8 alpha image to 29 bytes and
  // write past the 8 allocated here.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, texels.data());
  return texels;
}

// Compares pixels by address, not by content, so a buffer that was replaced counts as a change.
bool SameRecord(const MaskTexture& a, const MaskTexture& b) {
  return a.pixels == b.pixels && a.bitsPerPixel == b.bitsPerPixel && a.width == b.width &&
         a.height == b.height && a.textureName == b.textureName;
}

// Counts line ends, so a last line without its newline is not counted.
int CountLines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

class JpegLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here makes the framework skip the test body, so no test runs without a context.
    ASSERT_TRUE(context_.ok());
    testing::InstallTestResources();
  }
  // Runs before the members are destroyed, so the resources are removed while guarded_ still owns
  // their bytes.
  void TearDown() override { testing::RemoveTestResources(); }

  // Serves the bytes from right before an unreadable page.
  const GuardedBytes& Serve(const char* name, const Bytes& bytes) {
    // Buffers pile up until the test ends. Holding them by pointer keeps the returned reference
    // valid when the vector grows.
    guarded_.emplace_back(new GuardedBytes(bytes));
    testing::ServeResource(name, guarded_.back()->data(), guarded_.back()->size());
    return *guarded_.back();
  }

  // Loads with standard error captured into stderr_.
  bool Load(MaskTexture* texture, const char* name) {
    ::testing::internal::CaptureStderr();
    const bool loaded = LoadMaskTexture(texture, name);
    stderr_ = ::testing::internal::GetCapturedStderr();
    return loaded;
  }

  testing::GlTestContext context_{16, 16};
  std::vector<std::unique_ptr<GuardedBytes>> guarded_;
  std::string stderr_;
};

// Checks the guard itself: the truncation tests prove nothing unless reading one byte too far
// kills the process.
TEST_F(JpegLoaderTest, GuardPageFaultsOneByteBeyondTheBytes) {
  const GuardedBytes bytes(Bytes{1, 2, 3});
  ASSERT_NE(bytes.data(), nullptr);
  EXPECT_EQ(bytes.data()[2], 3);
  // The GL driver runs threads; a forked child must start afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The volatile read cannot be optimised away, and the empty pattern accepts whatever the dying
  // child prints.
  EXPECT_DEATH(
      {
        volatile unsigned char beyond = bytes.data()[3];
        (void)beyond;
      },
      "");
}

TEST_F(JpegLoaderTest, GreyImageGivesAlphaTextureTopRowFirst) {
  const Bytes samples = testing::BlockImage(32, 16, 1, GreyBlock);
  Serve("JPEG_DISCS_MASK", EncodeJpeg(32, 16, samples));

  MaskTexture texture = {};
  ASSERT_TRUE(Load(&texture, "JPEG_DISCS_MASK"));
  // A complete stream never runs dry, so the fake end marker never warns.
  EXPECT_EQ(stderr_, "");
  EXPECT_EQ(texture.bitsPerPixel, 8);
  EXPECT_EQ(texture.width, 32u);
  EXPECT_EQ(texture.height, 16u);
  EXPECT_NE(texture.textureName, 0u);
  // After a successful load the samples live in GL only; the record keeps the texture name and the
  // sizes.
  EXPECT_EQ(texture.pixels, nullptr);

  GLint format = 0;
  glBindTexture(GL_TEXTURE_2D, texture.textureName);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  EXPECT_EQ(format, GL_ALPHA);

  const Bytes texels = ReadLevel0(texture.textureName, GL_ALPHA, 1);
  ASSERT_EQ(texels.size(), samples.size());
  // Equal indices on both sides also prove the row order. The message gives column, then row:
  // index 40 is texel 8,1.
  for (size_t i = 0; i < samples.size(); ++i)
    ASSERT_NEAR(texels[i], samples[i], 2) << "texel " << i % 32 << "," << i / 32;
}

TEST_F(JpegLoaderTest, ColourImageGivesRgbTexture) {
  const Bytes samples = testing::BlockImage(16, 16, 3, QuadrantColour);
  for (bool fullChroma : {true, false}) {
    SCOPED_TRACE(fullChroma ? "full chroma" : "chroma halved both ways");
    JpegOptions options;
    options.components = 3;
    options.fullChroma = fullChroma;
    Serve("JPEG_CLOUDS_MASK", EncodeJpeg(16, 16, samples, options));

    MaskTexture texture = {};
    ASSERT_TRUE(Load(&texture, "JPEG_CLOUDS_MASK"));
    EXPECT_EQ(stderr_, "");
    EXPECT_EQ(texture.bitsPerPixel, 24);
    EXPECT_EQ(texture.width, 16u);
    EXPECT_EQ(texture.height, 16u);

    GLint format = 0;
    glBindTexture(GL_TEXTURE_2D, texture.textureName);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_RGB);

    const Bytes texels = ReadLevel0(texture.textureName, GL_RGB, 3);
    ASSERT_EQ(texels.size(), samples.size());
    if (fullChroma) {
      for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(texels[i], samples[i], 6) << "sample " << i;
    } else {
      // Halved chroma blurs the quadrants' edges; every row's middle keeps its colour.
      for (size_t y = 0; y < 16; ++y)
        for (size_t x : {2, 13})
          for (size_t c = 0; c < 3; ++c) {
            // Three bytes a pixel, sixteen pixels a row: green at column 13 of row 2 is (2 * 16 +
            // 13) * 3 + 1 = 136.
            const size_t i = (y * 16 + x) * 3 + c;
            // Rows 7 and 8 touch the line between upper and lower quadrants, where halved chroma
            // mixes the two colours.
            if (y == 7 || y == 8) continue;
            ASSERT_NEAR(texels[i], samples[i], 40) << x << "," << y << " component " << c;
          }
    }
  }
}

TEST_F(JpegLoaderTest, MissingOrEmptyResourceLeavesRecordUnchanged) {
  static const unsigned char someBytes[4] = {0xFF, 0xD8, 0xFF, 0xD9};
  Serve("EMPTY", Bytes{});
  testing::ServeResource("NO_DATA", nullptr, 4);
  testing::ServeResource("JPEG_DISCS_MASK", someBytes, sizeof someBytes);

  unsigned char sentinel = 0;
  // The sentinel address and the odd sizes make a write to the record show, even one that only
  // clears it.
  const MaskTexture before = {&sentinel, 77, 5, 6, 0};
  struct Case {
    const char* name;
    bool lookupInstalled;
  };
  // The case without a lookup must stay last, because the lookup is not put back inside the loop.
  for (const Case& c : {Case{"NOT_THERE", true}, Case{"EMPTY", true}, Case{"NO_DATA", true},
                        Case{nullptr, true}, Case{"JPEG_DISCS_MASK", false}}) {
    SCOPED_TRACE(c.name ? c.name : "(null name)");
    if (!c.lookupInstalled) SetResourceLookup(nullptr);
    MaskTexture texture = before;
    EXPECT_FALSE(Load(&texture, c.name));
    EXPECT_TRUE(SameRecord(texture, before));
    EXPECT_EQ(stderr_, "");
  }
  EXPECT_FALSE(Load(nullptr, "JPEG_DISCS_MASK"));
  // The lookup itself refuses what it cannot answer.
  ResourceBytes out = {nullptr, 0};
  EXPECT_FALSE(FindResourceBytes(nullptr, &out));
  EXPECT_FALSE(FindResourceBytes("JPEG_DISCS_MASK", nullptr));
  SetResourceLookup(nullptr);
  // Repeats the null checks with a lookup installed, since the refusals above could come from its
  // absence. The final call shows that the name itself can be found.
  testing::InstallTestResources();
  testing::ServeResource("JPEG_DISCS_MASK", someBytes, sizeof someBytes);
  EXPECT_FALSE(FindResourceBytes(nullptr, &out));
  EXPECT_FALSE(FindResourceBytes("JPEG_DISCS_MASK", nullptr));
  EXPECT_TRUE(FindResourceBytes("JPEG_DISCS_MASK", &out));
}

TEST_F(JpegLoaderTest, OnePixelWideHighOrBothLoad) {
  // Sides of 1 and 8 are powers of two, so level 0 keeps the image's size and can be compared
  // texel by texel.
  const std::pair<uint32_t, uint32_t> sizes[] = {{1, 8}, {8, 1}, {1, 1}};
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(::testing::Message() << w << "x" << h);
    Bytes samples(static_cast<size_t>(w) * h, 200);
    Serve("LOGO_MASK", EncodeJpeg(w, h, samples));
    MaskTexture texture = {};
    ASSERT_TRUE(Load(&texture, "LOGO_MASK"));
    EXPECT_EQ(texture.width, w);
    EXPECT_EQ(texture.height, h);
    const Bytes texels = ReadLevel0(texture.textureName, GL_ALPHA, 1);
    ASSERT_EQ(texels.size(), samples.size());
    for (uint8_t t : texels) EXPECT_NEAR(t, 200, 2);
  }
}

TEST_F(JpegLoaderTest, FatalStreamErrorsAnswerFalseAfterOneMessageLine) {
  const std::string text = "these bytes are no JPEG stream";
  JpegOptions tablesOnly;
  tablesOnly.tablesOnly = true;
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"not a JPEG", Bytes(text.begin(), text.end())},
      {"tables without an image", EncodeJpeg(16, 16, Bytes(256), tablesOnly)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Serve("LOGO_MASK", c.bytes);
    MaskTexture texture = {};
    EXPECT_FALSE(Load(&texture, "LOGO_MASK"));
    EXPECT_EQ(CountLines(stderr_), 1) << stderr_;
    EXPECT_EQ(stderr_.back(), '\n');
    // Both fail while the header is read: nothing is sized yet.
    EXPECT_TRUE(SameRecord(texture, MaskTexture{}));
  }
}

// Finds the first marker segment with the given code in a stream.
Bytes MarkerSegmentOf(const Bytes& stream, uint8_t code) {
  // Starts behind the two-byte start-of-image marker and hops from segment to segment. The stored
  // length counts its own two bytes but not the marker's: 00 0B means 11, so 13 bytes are copied
  // or stepped over.
  for (size_t i = 2; i + 4 <= stream.size();) {
    if (stream[i] != 0xFF) break;
    const size_t length = static_cast<size_t>(stream[i + 2]) << 8 | stream[i + 3];
    if (stream[i + 1] == code) return Bytes(stream.begin() + i, stream.begin() + i + 2 + length);
    i += 2 + length;
  }
  // Callers must check for an empty result, which means the code was not met.
  return {};
}

TEST_F(JpegLoaderTest, FatalErrorAfterSizingReleasesThePixels) {
  // A second frame header after the image is fatal while finishing, after
  // the record has been sized and its buffer filled.
  Bytes stream = EncodeJpeg(32, 16, testing::BlockImage(32, 16, 1, GreyBlock));
  const Bytes frameHeader = MarkerSegmentOf(stream, 0xC0);
  ASSERT_FALSE(frameHeader.empty());
  // Goes in just before the two-byte end-of-image marker, so the decoder meets it only once the
  // scan is behind it.
  stream.insert(stream.end() - 2, frameHeader.begin(), frameHeader.end());
  Serve("JPEG_DISCS_MASK", stream);

  MaskTexture texture = {};
  EXPECT_FALSE(Load(&texture, "JPEG_DISCS_MASK"));
  EXPECT_EQ(CountLines(stderr_), 1) << stderr_;
  // The sizes survive the failure while buffer and name are empty, so a caller must go by the
  // return value and not by the width.
  EXPECT_EQ(texture.width, 32u);
  EXPECT_EQ(texture.height, 16u);
  EXPECT_EQ(texture.bitsPerPixel, 8);
  EXPECT_EQ(texture.textureName, 0u);
  EXPECT_EQ(texture.pixels, nullptr);
}

TEST_F(JpegLoaderTest, TruncatedStreamsNeverReadPastTheResource) {
  const Bytes samples = testing::BlockImage(32, 16, 1, GreyBlock);
  const Bytes whole = EncodeJpeg(32, 16, samples);
  const Bytes scanHeader = MarkerSegmentOf(whole, 0xDA);
  ASSERT_FALSE(scanHeader.empty());
  // Offset of the first compressed byte: a ten-byte scan header found at 320 would give 330.
  const size_t scanData =
      static_cast<size_t>(std::search(whole.begin(), whole.end(), scanHeader.begin(),
                                      scanHeader.end()) - whole.begin()) + scanHeader.size();

  struct Case {
    const char* what;
    size_t length;
    bool decodes;  // cuts inside the scan finish on the fake end marker
  };
  // Cutting one byte leaves a lone 0xFF. The fake marker's own 0xFF then counts as fill, and its
  // second byte completes the end marker.
  const Case cases[] = {
      {"inside the quantisation table", 30, false},
      {"right after the scan header", scanData, true},
      {"in the middle of the scan", (scanData + whole.size()) / 2, true},
      {"end-of-image marker missing", whole.size() - 2, true},
      {"last byte missing", whole.size() - 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The shortened copy ends right at the unreadable page, so reading on into the missing part
    // would crash the test.
    Serve("JPEG_CLOUDS_MASK", Bytes(whole.begin(), whole.begin() + c.length));
    MaskTexture texture = {};
    EXPECT_EQ(Load(&texture, "JPEG_CLOUDS_MASK"), c.decodes);
    EXPECT_NE(stderr_, "");
    if (c.decodes) {
      EXPECT_EQ(CountLines(stderr_), 1) << stderr_;  // the first warning only
      EXPECT_EQ(texture.width, 32u);
      EXPECT_EQ(texture.height, 16u);
      EXPECT_NE(texture.textureName, 0u);
    }
  }
}

TEST_F(JpegLoaderTest, UnusedMarkerSegmentsAreSkippedInPlace) {
  // Padding that reads as markers, so anything but a clean skip derails.
  Bytes lookalikes(60000);
  // Repeats FF D9, the end-of-image marker, so a skip that stops short would end the image early.
  for (size_t i = 0; i < lookalikes.size(); ++i) lookalikes[i] = i % 2 ? 0xD9 : 0xFF;
  JpegOptions options;
  // A segment's 16-bit length includes its own two bytes, so each payload must stay within 65533
  // bytes.
  options.markers = {{JPEG_APP0 + 13, lookalikes},
                     {JPEG_COM, Bytes(9000, 0xFF)},
                     {JPEG_APP0 + 1, Bytes(4000, 0xD8)}};
  const Bytes samples = testing::BlockImage(32, 16, 1, GreyBlock);
  Serve("LOGO_MASK", EncodeJpeg(32, 16, samples, options));

  MaskTexture texture = {};
  ASSERT_TRUE(Load(&texture, "LOGO_MASK"));
  EXPECT_EQ(stderr_, "");
  const Bytes texels = ReadLevel0(texture.textureName, GL_ALPHA, 1);
  ASSERT_EQ(texels.size(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(texels[i], samples[i], 2);
}

// A decompressor with only the resource source attached, to drive its slots.
class ResourceSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The error manager comes first because creating the decompressor already reports through it.
    cinfo_.err = jpeg_std_error(&errors_.standard);
    // Replaces the library's default handler, which would end the whole test process.
    errors_.standard.error_exit = LoaderErrorExit;
    jpeg_create_decompress(&cinfo_);
    span_ = ResourceSpan{bytes_.data(), bytes_.size()};
    // Must follow creation, which clears the structure and would wipe an attached source.
    AttachResourceSource(&cinfo_, &span_);
  }
  void TearDown() override { jpeg_destroy_decompress(&cinfo_); }

  // Ten bytes, hence the 10 in the tests below. cinfo_ points into its sibling members, so
  // TearDown destroys it while they still exist.
  GuardedBytes bytes_{Bytes{0xFF, 0xD8, 1, 2, 3, 4, 5, 6, 7, 8}};
  ResourceSpan span_{};
  jpeg_decompress_struct cinfo_{};
  LoaderErrorManager errors_{};
};

TEST_F(ResourceSourceTest, StartsAtTheSpanWithTheLibraryResync) {
  ASSERT_NE(cinfo_.src, nullptr);
  EXPECT_EQ(cinfo_.src->next_input_byte, bytes_.data());
  EXPECT_EQ(cinfo_.src->bytes_in_buffer, 10u);
  EXPECT_EQ(cinfo_.src->resync_to_restart, &jpeg_resync_to_restart);
  // Neither slot may move the position: attaching has already set it.
  cinfo_.src->init_source(&cinfo_);
  cinfo_.src->term_source(&cinfo_);
  EXPECT_EQ(cinfo_.src->next_input_byte, bytes_.data());
  EXPECT_EQ(cinfo_.src->bytes_in_buffer, 10u);
  // No span: nothing to read.
  AttachResourceSource(&cinfo_, nullptr);
  EXPECT_EQ(cinfo_.src->next_input_byte, nullptr);
  EXPECT_EQ(cinfo_.src->bytes_in_buffer, 0u);
}

TEST_F(ResourceSourceTest, SkipMovesForwardButNeverPastTheEnd) {
  struct Case {
    long count;
    size_t advance;
  };
  // Zero and negative counts do nothing. LONG_MIN and LONG_MAX catch a clamp that negates or adds
  // before comparing; 11 stops at 10.
  for (const Case& c : {Case{0, 0}, Case{-1, 0}, Case{-100000, 0}, Case{LONG_MIN, 0},
                        Case{1, 1}, Case{3, 3}, Case{10, 10}, Case{11, 10}, Case{LONG_MAX, 10}}) {
    SCOPED_TRACE(c.count);
    // Attaching again rewinds to the first byte, so the cases do not add up.
    AttachResourceSource(&cinfo_, &span_);
    cinfo_.src->skip_input_data(&cinfo_, c.count);
    EXPECT_EQ(cinfo_.src->next_input_byte, bytes_.data() + c.advance);
    EXPECT_EQ(cinfo_.src->bytes_in_buffer, 10u - c.advance);
  }
  // Skips add up, and the second stops at the end.
  AttachResourceSource(&cinfo_, &span_);
  cinfo_.src->skip_input_data(&cinfo_, 6);
  // Only four bytes are left by now, so this skip of six takes four.
  cinfo_.src->skip_input_data(&cinfo_, 6);
  EXPECT_EQ(cinfo_.src->next_input_byte, bytes_.data() + 10);
  EXPECT_EQ(cinfo_.src->bytes_in_buffer, 0u);
}

TEST_F(ResourceSourceTest, RunningDryServesAnEndMarkerWithOneWarning) {
  ::testing::internal::CaptureStderr();
  // True tells the decoder that bytes are ready; false would suspend it.
  EXPECT_TRUE(cinfo_.src->fill_input_buffer(&cinfo_));
  const std::string warning = ::testing::internal::GetCapturedStderr();
  // Just the two marker bytes, enough for a decoder to finish the image instead of asking for
  // more.
  ASSERT_EQ(cinfo_.src->bytes_in_buffer, 2u);
  EXPECT_EQ(cinfo_.src->next_input_byte[0], 0xFF);
  EXPECT_EQ(cinfo_.src->next_input_byte[1], JPEG_EOI);
  EXPECT_EQ(cinfo_.err->num_warnings, 1);
  EXPECT_EQ(CountLines(warning), 1) << warning;
}

}  // namespace
}  // namespace vorlash
