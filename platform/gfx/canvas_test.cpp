/*
 * Draws into small in-memory bitmaps through their canvases and checks single pixels, or the box
 * around all pixels that differ from the background. Brush, pen and clip carry over from step to
 * step within a test, so the order of the steps matters. The last two tests use regions and
 * bitmaps directly, without drawing.
 */
#include "platform/gfx/canvas.h"

#include <gtest/gtest.h>

#include "platform/gfx/gfx_testing.h"
#include "platform/rtl/exception.h"

namespace gfx {
namespace {

using testing::Filled;
using testing::InkBox;

TEST(Canvas, SolidClearAndPatternBrushes) {
  TBitmap b = Filled(16, 8, clWhite);
  TCanvas& c = b.Canvas();
  c.Brush().Color = clRed;
  c.FillRect(Rect(2, 2, 5, 4));
  EXPECT_EQ(InkBox(b, clWhite), Rect(2, 2, 5, 4));
  EXPECT_EQ(b.Pixel(2, 2), clRed);

  c.Brush().Style = TBrushStyle::bsClear;
  c.Brush().Color = clBlue;
  c.FillRect(Rect(0, 0, 16, 8));
  EXPECT_EQ(InkBox(b, clWhite), Rect(2, 2, 5, 4));

  // Checkerboard pattern with a clear background: set bits take the colour, the rest keeps its pixel.
  c.Brush().Style = TBrushStyle::bsPattern;
  // 0x55 has bit 7 clear, so row 0 sets the odd columns; 0xAA in row 1 sets the even ones. A pixel
  // is therefore set where x + y is odd: (8, 0) stays white, (9, 0) turns blue.
  c.Brush().Pattern = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  c.FillRect(Rect(8, 0, 16, 8));
  for (int y = 0; y < 8; ++y)
    for (int x = 8; x < 16; ++x) EXPECT_EQ(b.Pixel(x, y), (x + y) % 2 == 1 ? clBlue : clWhite) << x << "," << y;
  c.Brush().PatternBackColor = clBlack;
  c.FillRect(Rect(8, 0, 9, 1));
  EXPECT_EQ(b.Pixel(8, 0), clBlack);
}

TEST(Canvas, ClipMadeOfRectanglesLimitsEveryPrimitive) {
  TBitmap b = Filled(20, 20, clWhite);
  TCanvas& c = b.Canvas();
  // The bounding box alone would not prove the clip: (12, 2) lies inside it but in neither
  // rectangle, so the loop below checks every pixel against the union.
  c.SetClipRects({Rect(0, 0, 10, 10), Rect(5, 5, 15, 15)});  // overlapping pieces
  EXPECT_EQ(c.ClipRect(), Rect(0, 0, 15, 15));
  c.Brush().Color = clBlack;
  c.FillRect(Rect(-5, -5, 30, 30));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      bool inside = (x < 10 && y < 10) || (x >= 5 && x < 15 && y >= 5 && y < 15);
      ASSERT_EQ(b.Pixel(x, y), inside ? clBlack : clWhite) << x << "," << y;
    }
  TBitmap red = Filled(20, 20, clRed);
  // The source covers the whole target, so only the clip can keep (16, 16) white.
  c.BitBlt(0, 0, 20, 20, red, 0, 0, cmSrcCopy);
  EXPECT_EQ(b.Pixel(16, 16), clWhite);
  EXPECT_EQ(b.Pixel(14, 14), clRed);
  c.Pen().Color = clBlue;
  c.MoveTo(0, 19);
  c.LineTo(19, 0);
  EXPECT_EQ(b.Pixel(2, 17), clWhite);
  c.RemoveClip();
  // The clipped line still moved the pen to (19, 0), so it has to go back before the same line is
  // drawn again. This second pass shows that (2, 17) is on the path and was held back by the clip.
  c.MoveTo(0, 19);
  c.LineTo(19, 0);
  EXPECT_EQ(b.Pixel(2, 17), clBlue);
  EXPECT_EQ(b.Pixel(19, 0), clWhite);  // the end point is not drawn
}

TEST(Canvas, BitBlockTransfersClipToBothBitmapsAndCombine) {
  TBitmap src = Filled(4, 4, RGB(0xF0, 0x0F, 0xFF));
  TBitmap dst = Filled(6, 6, RGB(0xCC, 0xCC, 0x00));
  TCanvas& c = dst.Canvas();
  // Block partly outside both: only the common part lands.
  c.BitBlt(-2, 4, 8, 8, src, 0, 0, cmSrcAnd);
  // The four source columns land on x -2 to 1 and the rows on y 4 to 7; the 6x6 target keeps x 0
  // to 1 and y 4 to 5.
  EXPECT_EQ(InkBox(dst, RGB(0xCC, 0xCC, 0x00)), Rect(0, 4, 2, 6));
  // Per channel: F0 & CC = C0, 0F & CC = 0C, FF & 00 = 00.
  EXPECT_EQ(dst.Pixel(0, 4), RGB(0xC0, 0x0C, 0x00));
  c.BitBlt(0, 0, 1, 1, src, 0, 0, cmSrcPaint);
  EXPECT_EQ(dst.Pixel(0, 0), RGB(0xFC, 0xCF, 0xFF));
  c.BitBlt(1, 0, 1, 1, src, 0, 0, cmSrcInvert);
  // Each operation uses a fresh target pixel, so the destination operand is still CC, CC, 00: F0 ^
  // CC = 3C, 0F ^ CC = C3.
  EXPECT_EQ(dst.Pixel(1, 0), RGB(0x3C, 0xC3, 0xFF));
  c.BitBlt(2, 0, 1, 1, src, 0, 0, cmNotSrcCopy);
  EXPECT_EQ(dst.Pixel(2, 0), RGB(0x0F, 0xF0, 0x00));
  c.Brush().Color = clGreen;
  c.BitBlt(3, 0, 1, 1, src, 0, 0, cmPatCopy);
  EXPECT_EQ(dst.Pixel(3, 0), clGreen);
  c.BitBlt(4, 0, 1, 1, src, 0, 0, cmWhiteness);
  EXPECT_EQ(dst.Pixel(4, 0), clWhite);

  // Copying within one bitmap reads the block before writing it.
  TBitmap strip(4, 1);
  for (int x = 0; x < 4; ++x) strip.SetPixel(x, 0, RGB(x, 0, 0));
  // Reds 0 1 2 3 must become 0 0 1 2. Copying left to right in place would smear the first pixel
  // over the strip and leave 0 at x = 3.
  strip.Canvas().BitBlt(1, 0, 3, 1, strip, 0, 0, cmSrcCopy);
  EXPECT_EQ(strip.Pixel(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(strip.Pixel(3, 0), RGB(2, 0, 0));

  // 32-bit source onto a 24-bit target, and a stretched copy.
  TBitmap wide(2, 2, TPixelFormat::pf32bit);
  wide.SetPixel(1, 1, clYellow);
  TBitmap big = Filled(4, 4, clWhite);
  // Doubling makes each source pixel a 2x2 block, so yellow (1, 1) fills x and y 2 to 3, while (1,
  // 2) comes from source (0, 1).
  big.Canvas().CopyRect(Rect(0, 0, 4, 4), wide, Rect(0, 0, 2, 2));
  EXPECT_EQ(big.Pixel(0, 0), clBlack);
  EXPECT_EQ(big.Pixel(2, 3), clYellow);
  EXPECT_EQ(big.Pixel(3, 2), clYellow);
  EXPECT_EQ(big.Pixel(1, 2), clBlack);
}

TEST(Canvas, TransparentBitmapsLeaveTheirBottomLeftColourOut) {
  TBitmap sprite = Filled(3, 3, clFuchsia);
  sprite.SetPixel(1, 1, clNavy);
  EXPECT_EQ(sprite.TransparentColor(), clFuchsia);
  sprite.SetTransparent(true);
  TBitmap b = Filled(5, 5, clWhite);
  // Sprite pixel (1, 1) lands on (2, 2), the only one not fuchsia.
  b.Canvas().Draw(1, 1, sprite);
  EXPECT_EQ(InkBox(b, clWhite), Rect(2, 2, 3, 3));
  sprite.SetTransparentColor(clNavy);
  EXPECT_EQ(sprite.TransparentMode(), TTransparentMode::tmFixed);
  b.Canvas().Draw(1, 1, sprite);
  EXPECT_EQ(b.Pixel(1, 1), clFuchsia);
  EXPECT_EQ(b.Pixel(2, 2), clNavy);  // left as it was
}

TEST(Canvas, RectangleAndFrame) {
  TBitmap b = Filled(6, 6, clWhite);
  TCanvas& c = b.Canvas();
  c.Pen().Color = clBlack;
  c.Brush().Color = clRed;
  // Right and bottom are exclusive: the outline runs through row and column 4, and (5, 5) stays
  // untouched.
  c.Rectangle(0, 0, 5, 5);
  EXPECT_EQ(b.Pixel(0, 0), clBlack);
  EXPECT_EQ(b.Pixel(4, 4), clBlack);
  EXPECT_EQ(b.Pixel(2, 2), clRed);
  EXPECT_EQ(b.Pixel(5, 5), clWhite);
  c.Brush().Color = clBlue;
  c.FrameRect(Rect(1, 1, 4, 4));
  EXPECT_EQ(b.Pixel(1, 3), clBlue);
  EXPECT_EQ(b.Pixel(2, 2), clRed);
}

TEST(Canvas, OriginAndClipStackPlaceAWindowInsideALargerBitmap) {
  TBitmap b = Filled(20, 20, clWhite);
  TCanvas& c = b.Canvas();
  {
    TCanvasSaver outer(c);
    c.SetOrigin({5, 6});
    // The clip is turned into bitmap pixels when set, so the origin must come first: this one
    // covers (5, 6) to (15, 16).
    c.IntersectClipRect(Rect(0, 0, 10, 10));  // the window's own area
    EXPECT_EQ(c.ClipRect(), Rect(0, 0, 10, 10));
    c.Brush().Color = clRed;
    c.FillRect(Rect(-3, -3, 3, 3));
    EXPECT_EQ(InkBox(b, clWhite), Rect(5, 6, 8, 9));
    {
      TCanvasSaver inner(c);
      c.MoveOrigin(4, 4);  // a child at (4, 4) in the window
      // With the origin now at (9, 10), the child's clip covers x 9 to 10, which is why (11, 10)
      // stays white below.
      c.IntersectClipRect(Rect(0, 0, 2, 2));
      c.Brush().Color = clBlue;
      c.FillRect(Rect(-10, -10, 10, 10));
      EXPECT_EQ(c.Origin(), (TPoint{9, 10}));
      EXPECT_EQ(c.Pixel(0, 0), clBlue);
    }
    EXPECT_EQ(c.Origin(), (TPoint{5, 6}));
    EXPECT_EQ(b.Pixel(9, 10), clBlue);
    EXPECT_EQ(b.Pixel(11, 10), clWhite);
    // Pixels, lines, text cells and self-copies are logical too.
    c.SetPixel(9, 9, clLime);
    EXPECT_EQ(b.Pixel(14, 15), clLime);
    c.SetPixel(10, 0, clLime);  // outside the clip
    EXPECT_EQ(b.Pixel(15, 6), clWhite);
    c.BitBlt(0, 9, 1, 1, b, 9, 9, cmSrcCopy);
    EXPECT_EQ(b.Pixel(5, 15), clLime);
    c.Pen().Color = clBlack;
    c.MoveTo(0, 5);
    c.LineTo(3, 5);
    EXPECT_EQ(b.Pixel(7, 11), clBlack);
    EXPECT_EQ(c.PenPos(), (TPoint{3, 5}));
  }
  EXPECT_FALSE(c.HasClip());
  EXPECT_EQ(c.Origin(), (TPoint{0, 0}));
  c.Restore();  // nothing saved: no change
  EXPECT_EQ(c.SaveDepth(), 0u);

  // A pattern brush repeats from the logical origin.
  TBitmap p = Filled(16, 1, clWhite);
  p.Canvas().Brush().Style = TBrushStyle::bsPattern;
  p.Canvas().Brush().Color = clBlack;
  p.Canvas().Brush().Pattern = {0x80, 0, 0, 0, 0, 0, 0, 0};
  p.Canvas().SetOrigin({3, 0});
  // Logical 0 and 8 hit the pattern's single set bit, at bitmap x 3 and 11; the box thus ends at
  // 12.
  p.Canvas().FillRect(Rect(-3, 0, 13, 1));
  EXPECT_EQ(InkBox(p, clWhite), Rect(3, 0, 12, 1));
  EXPECT_EQ(p.Pixel(11, 0), clBlack);
}

TEST(Region, SubtractAndIntersectKeepPiecesDisjoint) {
  TRegion r(Rect(0, 0, 10, 10));
  r.Subtract(Rect(2, 2, 8, 8));
  EXPECT_FALSE(r.Contains(5, 5));
  EXPECT_TRUE(r.Contains(1, 5));
  EXPECT_EQ(r.BoundingBox(), Rect(0, 0, 10, 10));
  TRegion other(Rect(0, 0, 3, 3));
  other.Add(Rect(7, 7, 12, 12));
  r.IntersectWith(other);
  int64_t area = 0;
  for (const TRect& p : r.Rects()) area += int64_t{p.Width()} * p.Height();
  // Each 3x3 corner loses one pixel to the hole, (2, 2) and (7, 7). Overlapping pieces would be
  // counted twice and raise the sum.
  EXPECT_EQ(area, 9 - 1 + 9 - 1);
  EXPECT_TRUE(r.Intersects(Rect(9, 9, 20, 20)));
  EXPECT_FALSE(r.Intersects(Rect(4, 4, 6, 6)));
}

TEST(Bitmap, SizeFormatAndCopies) {
  TBitmap b(3, 2);
  EXPECT_FALSE(b.Empty());
  b.SetPixel(2, 1, clAqua);
  b.SetSize(4, 4);
  EXPECT_EQ(b.Pixel(2, 1), clAqua);
  EXPECT_EQ(b.Pixel(3, 3), clBlack);
  // Reading outside the bitmap gives -1, which no RGB value equals.
  EXPECT_EQ(b.Pixel(4, 0), -1);
  b.SetPixelFormat(TPixelFormat::pf32bit);
  EXPECT_EQ(b.Stride(), 16u);
  EXPECT_EQ(b.Pixel(2, 1), clAqua);
  TBitmap copy = b;
  copy.SetPixel(2, 1, clRed);
  EXPECT_EQ(b.Pixel(2, 1), clAqua);
  // A negative width leaves an empty bitmap instead of throwing.
  b.SetSize(-5, 3);
  EXPECT_TRUE(b.Empty());
  EXPECT_THROW(TBitmap(100000, 100000), rtl::EOutOfMemory);
  // A size that cannot be had leaves the picture whole.
  TBitmap kept(3, 2);
  kept.SetPixel(1, 1, clRed);
  EXPECT_THROW(kept.SetSize(100000, 100000), rtl::EOutOfMemory);
  EXPECT_EQ(kept.Width(), 3);
  EXPECT_EQ(kept.Pixel(1, 1), clRed);
}

}  // namespace
}  // namespace gfx
