// The frame rate as a small text in the lower left corner (`--fps`), drawn
// with OpenGL 1.1 bitmaps from a built-in 5 by 7 font, so it needs no font
// library and works in any context the saver draws in.
#pragma once

#include <cstdint>
#include <string>

namespace vorlash {

class FpsOverlay {
 public:
  // A frame was shown at `nowMs` (any millisecond clock; wrapping is fine).
  // Once at least a second has passed, the rate shown becomes the frames
  // of that stretch over its length.
  void FrameShown(uint32_t nowMs);

  // "29.7 fps"; "-- fps" until the first second is measured.
  std::string Text() const;

  // Draws Text() over the frame in a viewport of width x height pixels and
  // leaves every GL state as it found it.
  void Draw(int width, int height) const;

 private:
  bool started_ = false;
  uint32_t windowStartMs_ = 0;
  uint32_t framesInWindow_ = 0;
  double framesPerSecond_ = -1.0;
  // GL_MAX_CLIP_PLANES of the context, 0 until the first Draw asks.
  mutable int clipPlanes_ = 0;
};

// The 5 by 7 glyph of `c`, rows from the top, bit 4 the leftmost pixel;
// null for a character the font does not have.
const uint8_t* FpsGlyph(char c);

// Pixels per font pixel, the corner margin and the glyph advance for a
// viewport `width` pixels wide, as Draw lays the text out.
struct FpsLayout {
  int scale;
  int margin;   // from the left and bottom edges to the box
  int padding;  // from the box's edge to the text
  int advance;  // from one glyph's left edge to the next
};
FpsLayout FpsLayoutFor(int width);

}  // namespace vorlash
