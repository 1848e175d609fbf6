/*
 * Checks text measuring and drawing by the sizes and pixels they yield, mostly through a TCanvas
 * over a white in-memory bitmap. The drawing tests set a font, draw, and compare the non-white
 * pixels with the measured extent, a clip rectangle or another rendering. Measuring and drawing
 * must therefore agree on one cell for the same font and text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/canvas.h"
#include "platform/gfx/gfx_testing.h"
#include "platform/gfx/textengine.h"

namespace gfx {
namespace {

using testing::Filled;
using testing::InkBox;
using testing::MakeFont;

TEST(Text, InkLiesInsideTheBoxOfPositionAndExtent) {
  struct Case {
    const char* face;
    int points;
    bool bold;
    uint8_t charset;
    std::string text;
  };
  const Case cases[] = {
      {"Small Fonts", 5, true, DEFAULT_CHARSET, "T1"},
      {"Small Fonts", 7, false, DEFAULT_CHARSET, "Table 12"},
      {"MS Sans Serif", 8, true, RUSSIAN_CHARSET, "\xD1\xF2\xEE\xEB 7"},  // "Стол 7"
      {"MS Sans Serif", 24, true, DEFAULT_CHARSET, "Hall Ag"},
      {"MS Sans Serif", 72, true, DEFAULT_CHARSET, "Wy"},
      {"Courier New", 10, false, EASTEUROPE_CHARSET, "\x8A\xED\xF8"},
      {"Courier NEW", 15, true, BALTIC_CHARSET, "\xD0\xE8"},
      {"Unknown Face", 12, false, DEFAULT_CHARSET, "Fallback"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face + std::string(" ") + std::to_string(c.points));
    TBitmap b = Filled(400, 200, clWhite);
    TCanvas& canvas = b.Canvas();
    canvas.Font() = MakeFont(c.face, c.points, c.bold, c.charset, clRed);
    canvas.Brush().Style = TBrushStyle::bsClear;
    TSize extent = canvas.TextExtent(c.text);
    canvas.TextOut(40, 30, c.text);
    TRect ink = InkBox(b, clWhite);
    // An empty box would lie inside any cell and prove nothing, so the test stops here.
    ASSERT_FALSE(ink.IsEmpty());
    // One pixel of slack on the left and right allows for overhang, which is drawn; there is none
    // above or below, where ink is cut off at the cell. An extent 50 wide gives columns 39 up to,
    // not including, 91.
    TRect cell = Bounds(40 - 1, 30, extent.cx + 2, extent.cy);
    EXPECT_EQ(Intersect(ink, cell), ink) << "ink " << ink.left << "," << ink.top << "-" << ink.right << ","
                                         << ink.bottom << " cell " << cell.right << "," << cell.bottom;
    // Antialiased ink in the font colour: blends of white and red only.
    for (int32_t y = ink.top; y < ink.bottom; ++y)
      for (int32_t x = ink.left; x < ink.right; ++x) {
        TColor p = b.Pixel(x, y);
        // White and red both have red at 255, so blending leaves it alone, while green and blue
        // fall together: coverage 128 leaves 127 in both.
        ASSERT_EQ(GetRValue(p), 255);
        ASSERT_EQ(GetGValue(p), GetBValue(p));
      }
    EXPECT_EQ(canvas.PenPos(), (TPoint{40 + extent.cx, 30}));
  }
}

TEST(Text, ExtentIsTheSumOfAdvancesByAscentPlusDescent) {
  TFont f = MakeFont("MS Sans Serif", 8, true);
  TextMetrics m = MeasureText(f, "Table 12");
  int sum = 0;
  // The sum matches because there is no kerning and advances are whole pixels before they are
  // added.
  for (char ch : std::string("Table 12")) sum += TextExtent(f, std::string(1, ch)).cx;
  EXPECT_EQ(m.width, sum);
  EXPECT_EQ(TextExtent(f, ""), (TSize{0, m.ascent + m.descent}));
  EXPECT_EQ(TextExtent(f, "Wy").cy, TextExtent(f, "..").cy);
  // Sizes grow with points; a 72-point face is 96 pixels to the em.
  EXPECT_LT(TextExtent(MakeFont("Small Fonts", 5, false), "Hall").cx, TextExtent(f, "Hall").cx);
  EXPECT_GE(TextExtent(MakeFont("MS Sans Serif", 72, false), "M").cy, 96);
  // Monospaced: every character advances alike.
  TFont mono = MakeFont("Courier New", 10, false);
  EXPECT_EQ(TextExtent(mono, "iiii").cx, TextExtent(mono, "WWWW").cx);
}

TEST(Text, CharacterSetChoosesTheCodePage) {
  auto render = [](uint8_t charset) {
    TBitmap b = Filled(60, 30, clWhite);
    b.Canvas().Font() = MakeFont("MS Sans Serif", 12, false, charset);
    b.Canvas().TextOut(2, 2, "\xC0\xDE");  // 1251: "АЮ"; 1250: "ŔŢ"
    return b;
  };
  // Loops over the first bitmap's size, so the second must be at least as large; render makes both
  // 60 by 30.
  auto same = [](const TBitmap& a, const TBitmap& b) {
    for (int32_t y = 0; y < a.Height(); ++y)
      for (int32_t x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  };
  TBitmap russian = render(RUSSIAN_CHARSET);
  EXPECT_TRUE(same(russian, render(DEFAULT_CHARSET)));  // the system code page is 1251
  EXPECT_TRUE(same(russian, render(ANSI_CHARSET)));
  EXPECT_FALSE(same(russian, render(EASTEUROPE_CHARSET)));
}

TEST(Text, AnyBytesDrawAndClippingHoldsToTheRectangle) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  TBitmap b = Filled(300, 60, clWhite);
  TCanvas& c = b.Canvas();
  c.Font() = MakeFont("Small Fonts", 6, false);
  EXPECT_GT(c.TextWidth(all), 0);
  c.TextOut(-50, 5, all);
  // Starts far beyond the bitmap on both axes. This draw and the one before it need only return;
  // no pixel is compared.
  c.TextOut(2000000000, 2000000000, all);

  TBitmap clipped = Filled(100, 40, clWhite);
  TCanvas& k = clipped.Canvas();
  k.Font() = MakeFont("MS Sans Serif", 14, true);
  k.Brush().Style = TBrushStyle::bsClear;
  // The text starts left of and above the rectangle and runs past its right edge, so the clip has
  // ink to cut.
  k.TextRect(Rect(10, 5, 30, 20), 5, 0, "WWWWWW");
  TRect ink = InkBox(clipped, clWhite);
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_EQ(Intersect(ink, Rect(10, 5, 30, 20)), ink);

  // A solid brush fills the text's cell behind it.
  TBitmap opaque = Filled(100, 40, clWhite);
  opaque.Canvas().Brush().Color = clYellow;
  opaque.Canvas().Font() = MakeFont("MS Sans Serif", 8, false);
  TSize e = opaque.Canvas().TextExtent("ab");
  opaque.Canvas().TextOut(3, 4, "ab");
  // Equality, not containment: yellow counts as ink, so the fill must reach all four edges and no
  // glyph pixel may leave the cell.
  EXPECT_EQ(InkBox(opaque, clWhite), Bounds(3, 4, e.cx, e.cy));
}

}  // namespace
}  // namespace gfx
