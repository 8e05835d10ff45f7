#include "render/fps_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "render/gl_headers.h"
#include "tests/support/gl_test_context.h"

namespace vorlash {
namespace {

using testing::GlTestContext;

// Frames every `stepMs` from `startMs`, `count` of them after the first.
std::string RateAfter(uint32_t startMs, uint32_t stepMs, int count) {
  FpsOverlay overlay;
  for (int i = 0; i <= count; ++i) overlay.FrameShown(startMs + static_cast<uint32_t>(i) * stepMs);
  return overlay.Text();
}

TEST(FpsOverlay, RateOverEachSecond) {
  EXPECT_EQ(FpsOverlay().Text(), "-- fps");
  EXPECT_EQ(RateAfter(0, 40, 24), "-- fps");   // 960 ms: not a second yet
  EXPECT_EQ(RateAfter(0, 40, 25), "25.0 fps");
  EXPECT_EQ(RateAfter(500, 33, 31), "30.3 fps");  // 31 frames in 1023 ms
  EXPECT_EQ(RateAfter(0xFFFFFF00u, 40, 25), "25.0 fps");  // the clock wraps
  EXPECT_EQ(RateAfter(0, 5000, 1), "0.2 fps");
  EXPECT_EQ(RateAfter(0, 0, 3), "-- fps");  // no time passes, no rate
  EXPECT_EQ(RateAfter(0, 333, 3), "-- fps");  // 999 ms: still not a second
  EXPECT_EQ(RateAfter(0, 250, 4), "4.0 fps");  // exactly a second
  // The second stretch starts where the first ended.
  EXPECT_EQ(RateAfter(0, 40, 25 + 50), "25.0 fps");
  FpsOverlay changing;
  for (uint32_t t = 0; t <= 1000; t += 40) changing.FrameShown(t);
  for (uint32_t t = 1100; t <= 2000; t += 100) changing.FrameShown(t);
  EXPECT_EQ(changing.Text(), "10.0 fps");
  // More than the text has room for is shown as its largest value.
  FpsOverlay flooded;
  for (int i = 0; i <= 15000; ++i) flooded.FrameShown(0);
  flooded.FrameShown(1000);
  EXPECT_EQ(flooded.Text(), "9999.9 fps");
}

// The font drawn out: rows from the top, '#' lit.
TEST(FpsOverlay, FontAsDrawn) {
  const struct {
    char c;
    const char* rows[7];
  } font[] = {
      {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
      {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
      {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
      {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
      {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
      {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
      {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
      {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
      {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
      {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
      {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
      {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
      {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
      {'f', {"..##.", ".#..#", ".#...", "###..", ".#...", ".#...", ".#..."}},
      {'p', {".....", ".....", "####.", "#...#", "####.", "#....", "#...."}},
      {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
  };
  for (const auto& glyph : font) {
    const uint8_t* rows = FpsGlyph(glyph.c);
    ASSERT_NE(rows, nullptr) << glyph.c;
    for (int r = 0; r < 7; ++r) {
      std::string drawn;
      for (int col = 0; col < 5; ++col) drawn += (rows[r] & (0x10 >> col)) ? '#' : '.';
      EXPECT_EQ(drawn, glyph.rows[r]) << "'" << glyph.c << "' row " << r;
    }
  }
  EXPECT_EQ(FpsGlyph('x'), nullptr);
}

// Single font pixels below 480 pixels of width, doubled from there on.
TEST(FpsOverlay, LayoutByWidth) {
  const struct {
    int width, scale, margin, padding, advance;
  } cases[] = {
      {200, 1, 4, 2, 6},
      {479, 1, 4, 2, 6},
      {480, 2, 8, 4, 12},
      {1920, 2, 8, 4, 12},
  };
  for (const auto& c : cases) {
    const FpsLayout l = FpsLayoutFor(c.width);
    EXPECT_EQ(l.scale, c.scale) << c.width;
    EXPECT_EQ(l.margin, c.margin) << c.width;
    EXPECT_EQ(l.padding, c.padding) << c.width;
    EXPECT_EQ(l.advance, c.advance) << c.width;
  }
}

// The bits of one glyph as drawn: the top row first, bit 4 leftmost, each
// font pixel a block of scale x scale white pixels, the rest black.
struct Decoded {
  std::vector<uint8_t> rows;
  bool clean = true;  // every block wholly white or wholly black
};

bool IsWhite(uint32_t rgba) { return (rgba & 0xFFFFFF00u) == 0xFFFFFF00u; }
bool IsBlack(uint32_t rgba) { return (rgba & 0xFFFFFF00u) == 0; }

Decoded DecodeGlyph(const GlTestContext& gl, int left, int bottom, int scale) {
  Decoded d;
  for (int row = 0; row < 7; ++row) {
    uint8_t bits = 0;
    for (int col = 0; col < 5; ++col) {
      const int x = left + col * scale, y = bottom + (6 - row) * scale;
      const bool on = IsWhite(gl.PixelAt(x, y));
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          const uint32_t p = gl.PixelAt(x + dx, y + dy);
          if (on ? !IsWhite(p) : !IsBlack(p)) d.clean = false;
        }
      }
      if (on) bits |= static_cast<uint8_t>(0x10 >> col);
    }
    d.rows.push_back(bits);
  }
  return d;
}

// State that a frame may leave behind and that would tint, clip, hide or
// misplace the text if the overlay took it as found.
void LeaveHostileState() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.3, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(30.0f, 0, 0, 1);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ZERO, GL_ONE);
  const GLdouble rejectAll[4] = {0, 0, 0, -1};
  glClipPlane(GL_CLIP_PLANE0, rejectAll);
  glEnable(GL_CLIP_PLANE0);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT_AND_BACK);
  GLint planes = 0;
  glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
  glClipPlane(GL_CLIP_PLANE0 + planes - 1, rejectAll);
  glEnable(GL_CLIP_PLANE0 + planes - 1);
  // A complete black texture, so texturing left on would blacken the text.
  static GLuint texture = 0;
  if (texture == 0) glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const uint8_t black[4] = {0, 0, 0, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_NEVER);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_FALSE);
  glViewport(3, 5, 50, 40);
  glColor4f(1.0f, 0.0f, 0.0f, 0.5f);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 3);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 2);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 3);
}

void DrawAndCheck(int width, int height, int expectedScale) {
  GlTestContext gl(width, height);
  ASSERT_TRUE(gl.ok());
  glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  const uint32_t background = gl.PixelAt(width - 1, height - 1);
  LeaveHostileState();

  GLdouble projectionBefore[16], modelviewBefore[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projectionBefore);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelviewBefore);

  FpsOverlay overlay;
  for (uint32_t t = 0; t <= 1000; t += 40) overlay.FrameShown(t);
  ASSERT_EQ(overlay.Text(), "25.0 fps");
  overlay.Draw(width, height);
  glFinish();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Every glyph where the layout puts it, upright and unmirrored.
  const FpsLayout layout = FpsLayoutFor(width);
  ASSERT_EQ(layout.scale, expectedScale);
  const int left = layout.margin + layout.padding, bottom = layout.margin + layout.padding;
  const std::string text = overlay.Text();
  for (size_t i = 0; i < text.size(); ++i) {
    const Decoded d = DecodeGlyph(gl, left + static_cast<int>(i) * layout.advance, bottom, layout.scale);
    const uint8_t* expected = FpsGlyph(text[i]);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(d.rows, std::vector<uint8_t>(expected, expected + 7)) << "glyph " << i;
    EXPECT_TRUE(d.clean) << "glyph " << i;
  }
  // The 5, drawn out, so that the font itself cannot be upside down.
  const Decoded five = DecodeGlyph(gl, left + layout.advance, bottom, layout.scale);
  const std::vector<uint8_t> fiveArt = {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110};
  EXPECT_EQ(five.rows, fiveArt);

  // A black box behind the text, the frame untouched outside it.
  const int boxRight = left + static_cast<int>(text.size()) * layout.advance - layout.scale + layout.padding;
  const int boxTop = bottom + 7 * layout.scale + layout.padding;
  EXPECT_TRUE(IsBlack(gl.PixelAt(layout.margin, layout.margin)));
  EXPECT_TRUE(IsBlack(gl.PixelAt(boxRight - 1, boxTop - 1)));
  for (int x = 0; x < width; ++x) {
    EXPECT_EQ(gl.PixelAt(x, boxTop), background) << x;
    EXPECT_EQ(gl.PixelAt(x, layout.margin - 1), background) << x;
  }
  for (int y = 0; y < height; ++y) EXPECT_EQ(gl.PixelAt(boxRight, y), background) << y;

  // Everything as it was.
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLint viewport[4], polygonMode[2], depthFunc = 0;
  GLboolean colourMask[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{3, 5, 50, 40}));
  EXPECT_EQ(polygonMode[0], GL_LINE);
  EXPECT_EQ(depthFunc, GL_NEVER);
  EXPECT_EQ(std::vector<GLboolean>(colourMask, colourMask + 4),
            (std::vector<GLboolean>{GL_FALSE, GL_TRUE, GL_TRUE, GL_FALSE}));
  GLint mode = 0, alignment = 0, lsbFirst = 0, projectionDepth = 0, modelviewDepth = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_UNPACK_LSB_FIRST, &lsbFirst);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_EQ(alignment, 8);
  EXPECT_EQ(lsbFirst, GL_TRUE);
  GLint rowLength = 0, skipRows = 0, skipPixels = 0;
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
  glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
  glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
  EXPECT_EQ(rowLength, 3);
  EXPECT_EQ(skipRows, 2);
  EXPECT_EQ(skipPixels, 3);
  EXPECT_EQ(projectionDepth, 1);
  EXPECT_EQ(modelviewDepth, 1);
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[0], 1.0f);
  EXPECT_EQ(colour[1], 0.0f);
  EXPECT_EQ(colour[3], 0.5f);
  GLdouble projectionAfter[16], modelviewAfter[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projectionAfter);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelviewAfter);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(projectionAfter[i], projectionBefore[i]) << i;
    EXPECT_EQ(modelviewAfter[i], modelviewBefore[i]) << i;
  }
}

// Wider than 480 and lower than it, so that width and height taken for each
// other would show.
TEST(FpsOverlay, FullScreenTextDoubledInTheCorner) { DrawAndCheck(640, 400, 2); }

TEST(FpsOverlay, PreviewTextAtSinglePixels) { DrawAndCheck(200, 150, 1); }

// A viewport without width or height draws nothing and asks GL for nothing
// it would refuse.
TEST(FpsOverlay, NothingForAnEmptyViewport) {
  GlTestContext gl(64, 48);
  ASSERT_TRUE(gl.ok());
  glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  FpsOverlay overlay;
  for (const auto& size : {std::pair<int, int>{0, 48}, {64, 0}, {-5, 48}}) {
    overlay.Draw(size.first, size.second);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << size.first << "x" << size.second;
  }
  glFinish();
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) ASSERT_EQ(gl.PixelAt(x, y), gl.PixelAt(0, 0)) << x << "," << y;
  }
}

}  // namespace
}  // namespace vorlash
