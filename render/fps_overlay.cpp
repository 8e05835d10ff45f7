/*
 * Counts frames over windows of at least a second and paints the measured rate as white bitmap
 * text on a black box. FrameShown feeds the counters, Text formats the last finished rate, and
 * Draw lays that string out with FpsLayoutFor and expands the rows from FpsGlyph into GL bitmaps.
 * Draw needs a current context and belongs after the frame's own drawing, which would otherwise
 * cover the text. It saves GL state before changing it and restores it at the end; counting
 * touches no GL.
 */
#include "render/fps_overlay.h"

#include <cstdio>

#include "render/gl_headers.h"

namespace vorlash {

namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

struct Glyph {
  char c;
  uint8_t rows[kGlyphHeight];
};

constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'f', {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08}},
    {'p', {0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10}},
    {'s', {0x00, 0x00, 0x0F, 0x10, 0x0E, 0x01, 0x1E}},
};

// Draw sizes its bitmap buffer from these two constants, so a larger scale in FpsLayoutFor needs
// them raised as well. At 2 a row is 10 pixels and fits two bytes; at 4 it would be 20 pixels and
// need three.
constexpr int kMaxScale = 2;
// Rows of up to 5 * kMaxScale pixels: two bytes each.
constexpr int kBytesPerRow = 2;

}  // namespace

const uint8_t* FpsGlyph(char c) {
  for (const Glyph& glyph : kFont) {
    if (glyph.c == c) return glyph.rows;
  }
  return nullptr;
}

FpsLayout FpsLayoutFor(int width) {
  // Doubled on a full screen, where single font pixels are hard to read;
  // a small preview keeps them single.
  const int scale = width >= 480 ? kMaxScale : 1;
  // A width of 480 gives scale 2, margin 8, padding 4 and advance 12; 479 gives 1, 4, 2 and 6. The
  // advance includes one blank font column between glyphs.
  return FpsLayout{scale, 4 * scale, 2 * scale, (kGlyphWidth + 1) * scale};
}

void FpsOverlay::FrameShown(uint32_t nowMs) {
  // The first frame just opens the window and is not counted, so the count is the number of
  // intervals between frames.
  if (!started_) {
    started_ = true;
    windowStartMs_ = nowMs;
    framesInWindow_ = 0;
    return;
  }
  ++framesInWindow_;
  // Unsigned subtraction survives the wrap: from 0xFFFFFF00 to 0x00000100 it yields 512.
  const uint32_t elapsed = nowMs - windowStartMs_;
  if (elapsed >= 1000) {
    // 30 frames in 1010 ms give 29.7. The double factor avoids both integer division and overflow
    // of the product.
    framesPerSecond_ = framesInWindow_ * 1000.0 / elapsed;
    windowStartMs_ = nowMs;
    framesInWindow_ = 0;
  }
}

std::string FpsOverlay::Text() const {
  if (framesPerSecond_ < 0) return "-- fps";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f fps", framesPerSecond_ > 9999.9 ? 9999.9 : framesPerSecond_);
  return text;
}

void FpsOverlay::Draw(int width, int height) const {
  if (width <= 0 || height <= 0) return;
  const std::string text = Text();
  const FpsLayout layout = FpsLayoutFor(width);
  const int s = layout.scale;

  // The attribute stack keeps the matrix mode but not the matrices, which is why both are pushed
  // separately below.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT | GL_VIEWPORT_BIT |
               GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glViewport(0, 0, width, height);

  // Whatever the frame left on must not tint, clip or hide the text.
  for (GLenum capability : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE,
                            GL_LIGHTING, GL_FOG, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST,
                            GL_COLOR_LOGIC_OP, GL_DITHER}) {
    glDisable(capability);
  }
  // Every plane the driver has, not only the six GL promises. Asked once: a
  // query makes a threaded driver wait for its queue, every frame.
  if (clipPlanes_ <= 0) {
    GLint planes = 6;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
    clipPlanes_ = planes;
  }
  for (int plane = 0; plane < clipPlanes_; ++plane) glDisable(GL_CLIP_PLANE0 + plane);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

  // The last glyph needs no gap after it: "29.7 fps" at scale 2 is 8 * 12 - 2 = 94 pixels.
  const int textWidth = static_cast<int>(text.size()) * layout.advance - s;
  const int textHeight = kGlyphHeight * s;
  const int x0 = layout.margin, y0 = layout.margin;
  glColor3f(0.0f, 0.0f, 0.0f);
  glRecti(x0, y0, x0 + textWidth + 2 * layout.padding, y0 + textHeight + 2 * layout.padding);

  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  // Rows are packed at 1 or 2 bytes; GL's default alignment of 4 would read them with padding that
  // is not there.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The raster colour is taken when the position is set.
  glColor3f(1.0f, 1.0f, 1.0f);
  glRasterPos2i(x0 + layout.padding, y0 + layout.padding);

  uint8_t bitmap[kGlyphHeight * kMaxScale * kBytesPerRow];
  const int stride = (kGlyphWidth * s + 7) / 8;
  for (char c : text) {
    const uint8_t* rows = FpsGlyph(c);
    for (int i = 0; i < kGlyphHeight * s * stride; ++i) bitmap[i] = 0;
    if (rows != nullptr) {
      // GL wants the bottom row first and the leftmost pixel in the high bit.
      for (int y = 0; y < kGlyphHeight * s; ++y) {
        // At scale 2, y = 0 and 1 both read font row 6, the bottom one, so font pixels double in
        // height as x / s doubles them in width.
        const uint8_t row = rows[kGlyphHeight - 1 - y / s];
        for (int x = 0; x < kGlyphWidth * s; ++x) {
          if (row & (0x10 >> (x / s))) bitmap[y * stride + x / 8] |= 0x80 >> (x % 8);
        }
      }
    }
    // Drawing moves the raster position on by one advance, so the next glyph needs no position of
    // its own. A character without a glyph draws nothing but still takes its space.
    glBitmap(kGlyphWidth * s, kGlyphHeight * s, 0, 0, static_cast<GLfloat>(layout.advance), 0,
             bitmap);
  }

  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
}

}  // namespace vorlash
