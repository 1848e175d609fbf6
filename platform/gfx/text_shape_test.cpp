// Glyph shapes at the sizes the hall plan uses: each small glyph is compared with the same glyph drawn several times
// as large and brought back to the small size, so that hinting faults (a filled counter, a lost stroke, bold lighter
// than regular) show as a difference in shape or weight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/gfx/fontresolver.h"
#include "platform/gfx/gfx_testing.h"
#include "platform/gfx/png.h"
#include "platform/gfx/textengine.h"

namespace gfx {
namespace {

using testing::Filled;
using testing::MakeFont;

// The font kinds of the hall plan's font table: face and points.
const std::pair<const char*, int> kFontKinds[] = {
    {"Small Fonts", 5},    {"Small Fonts", 6},    {"Small Fonts", 7},    {"MS Sans Serif", 8},
    {"MS Sans Serif", 10}, {"MS Sans Serif", 12}, {"MS Sans Serif", 14}, {"MS Sans Serif", 18},
    {"MS Sans Serif", 24}, {"MS Sans Serif", 72}, {"Courier New", 10},   {"Courier NEW", 12},
    {"Courier NEW", 15},   {"Courier New", 72}};

// Darkness of black text on white (0 no ink, 255 full), row by row.
struct Ink {
  int32_t width = 0, height = 0;
  std::vector<int32_t> level;

  int32_t At(int32_t x, int32_t y) const { return level[static_cast<size_t>(y) * width + x]; }
  int64_t Total() const { return std::accumulate(level.begin(), level.end(), int64_t{0}); }
};

// The text drawn in black with its cell's corner at (margin, margin) of a white picture just large enough.
Ink InkOf(const TFont& font, const std::string& text, int32_t margin) {
  TSize e = TextExtent(font, text);
  TBitmap b = Filled(e.cx + 2 * margin, e.cy + 2 * margin, clWhite);
  DrawText(b, font, margin, margin, text, {Rect(0, 0, b.Width(), b.Height())});
  Ink ink{b.Width(), b.Height(), {}};
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) ink.level.push_back(255 - GetGValue(b.Pixel(x, y)));
  return ink;
}

// Where the ink lies: its centre and spread (standard deviation) in x and y.
struct Spread {
  double cx = 0, cy = 0, sx = 1, sy = 1;
};

Spread SpreadOf(const Ink& ink) {
  double total = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  for (int32_t y = 0; y < ink.height; ++y)
    for (int32_t x = 0; x < ink.width; ++x) {
      const double w = ink.At(x, y), px = x + 0.5, py = y + 0.5;
      total += w, x1 += w * px, y1 += w * py, x2 += w * px * px, y2 += w * py * py;
    }
  if (total == 0) return {};
  Spread s{x1 / total, y1 / total, 0, 0};
  s.sx = std::sqrt(std::max(1e-6, x2 / total - s.cx * s.cx));
  s.sy = std::sqrt(std::max(1e-6, y2 / total - s.cy * s.cy));
  return s;
}

// The glyph drawn `scale` times as large, brought back onto the small glyph's pixels: the large ink is fitted to the
// small one's centre and spread in each direction (hinting rounds heights and widths to whole pixels), and each
// small pixel takes the mean ink of the large area it covers.
Ink ReferenceFor(TFont font, const std::string& text, int32_t scale, const Ink& small) {
  font.SetHeight(font.Height() * scale);
  const Ink large = InkOf(font, text, 3 * scale);
  // Ink above and left of each pixel corner; exact between corners by bilinear interpolation.
  const int32_t w = large.width + 1, h = large.height + 1;
  std::vector<double> sum(static_cast<size_t>(w) * h, 0);
  auto corner = [&](int32_t x, int32_t y) -> double& { return sum[static_cast<size_t>(y) * w + x]; };
  for (int32_t y = 1; y < h; ++y)
    for (int32_t x = 1; x < w; ++x)
      corner(x, y) = large.At(x - 1, y - 1) + corner(x - 1, y) + corner(x, y - 1) - corner(x - 1, y - 1);
  auto inkAbove = [&](double x, double y) {
    x = std::clamp(x, 0.0, w - 1.0), y = std::clamp(y, 0.0, h - 1.0);
    const int32_t x0 = std::min(static_cast<int32_t>(x), w - 2), y0 = std::min(static_cast<int32_t>(y), h - 2);
    const double fx = x - x0, fy = y - y0;
    return (corner(x0, y0) * (1 - fx) + corner(x0 + 1, y0) * fx) * (1 - fy) +
           (corner(x0, y0 + 1) * (1 - fx) + corner(x0 + 1, y0 + 1) * fx) * fy;
  };
  const Spread from = SpreadOf(small), to = SpreadOf(large);
  const double rx = to.sx / from.sx, ry = to.sy / from.sy;
  Ink out{small.width, small.height, {}};
  for (int32_t y = 0; y < small.height; ++y)
    for (int32_t x = 0; x < small.width; ++x) {
      const double x0 = to.cx + (x - from.cx) * rx, y0 = to.cy + (y - from.cy) * ry;
      const double area = inkAbove(x0 + rx, y0 + ry) - inkAbove(x0, y0 + ry) - inkAbove(x0 + rx, y0) +
                          inkAbove(x0, y0);
      out.level.push_back(static_cast<int32_t>(std::lround(area / (rx * ry))));
    }
  return out;
}

// The ink that one picture has and the other lacks, over the reference's ink.
double ShapeDistance(const Ink& small, const Ink& reference) {
  int64_t differ = 0;
  for (size_t i = 0; i < small.level.size(); ++i) differ += std::abs(small.level[i] - reference.level[i]);
  return static_cast<double>(differ) / static_cast<double>(std::max<int64_t>(1, reference.Total()));
}

// Light hinting moves edges by less than a pixel and keeps stems at their weight: no digit differs from the large
// rendering by more than 0.3 of its ink (the worst, the 5-point bold 5, by 0.25; the older interpreter's filled 2
// at 5 and 6 points bold by 0.36 and 0.38, its regular 5-point digits by up to 1.2), and bold carries at least a
// fifth more ink than regular (the older interpreter's bold 1 at 5 and 6 points carries the same).
TEST(TextShape, DigitsKeepTheirShapeAndWeightAtEveryFontKind) {
  constexpr double kShapeTolerance = 0.3;
  constexpr double kBoldOverRegular = 1.2;
  for (const auto& [face, points] : kFontKinds) {
    for (char digit = '0'; digit <= '9'; ++digit) {
      const std::string text(1, digit);
      int64_t regularInk = 0;
      for (bool bold : {false, true}) {
        SCOPED_TRACE(std::string(face) + " " + std::to_string(points) + (bold ? " bold " : " ") + text);
        TFont font = MakeFont(face, points, bold);
        Ink small = InkOf(font, text, 3);
        // At most 768 pixels to the em for the large one (the engine draws up to 1024).
        Ink reference = ReferenceFor(font, text, std::min(8, 768 / -font.Height()), small);
        EXPECT_LT(ShapeDistance(small, reference), kShapeTolerance);
        if (bold) EXPECT_GT(static_cast<double>(small.Total()), kBoldOverRegular * static_cast<double>(regularInk));
        else regularInk = small.Total();
      }
    }
  }
}

// Every font kind's digits and a label, regular and bold, in one picture a person can look at (three times
// enlarged, pixel for pixel): build/<flavour>/platform/gfx/font_kinds.png.
TEST(TextShape, FontKindsPictureForTheEye) {
  constexpr int32_t kColumn = 260;
  TBitmap sheet = Filled(2 * kColumn, 400, clWhite);  // the 72-point kinds are left out: they do not fit a row
  TCanvas& c = sheet.Canvas();
  c.Brush().Style = TBrushStyle::bsClear;
  int32_t y = 2;
  for (const auto& [face, points] : kFontKinds) {
    if (points == 72) continue;
    for (bool bold : {false, true}) {
      c.Font() = MakeFont(face, points, bold);
      c.TextOut(2 + (bold ? kColumn : 0), y, "0123456789 T12");
    }
    y += c.TextHeight("0") + 4;
  }
  TBitmap enlarged(sheet.Width() * 3, y * 3);
  enlarged.Canvas().CopyRect(Rect(0, 0, enlarged.Width(), enlarged.Height()), sheet, Rect(0, 0, sheet.Width(), y));
  const std::string path = testing::OutputPath("font_kinds.png");
  SavePngFile(enlarged, rtl::AnsiString(path));
  EXPECT_EQ(testing::ReadPng(path).Height(), enlarged.Height());
}

// A family that comes in one weight only: bold asks for emboldening, and the strokes come out heavier.
TEST(TextShape, BoldIsSynthesisedForAFamilyWithoutABoldFile) {
  const char* kOneWeight = "DejaVu Math TeX Gyre";  // fonts-dejavu-extra
  FontFace regular = ResolveFace(kOneWeight, false), bold = ResolveFace(kOneWeight, true);
  ASSERT_EQ(regular.family, kOneWeight);
  EXPECT_EQ(bold.path, regular.path);
  EXPECT_FALSE(bold.bold);
  EXPECT_FALSE(regular.bold);
  for (int points : {6, 10, 24}) {
    SCOPED_TRACE(points);
    const std::string label = "Table 12";
    Ink light = InkOf(MakeFont(kOneWeight, points, false), label, 2);
    Ink heavy = InkOf(MakeFont(kOneWeight, points, true), label, 2);
    EXPECT_GT(static_cast<double>(heavy.Total()), 1.2 * static_cast<double>(light.Total()));
    EXPECT_GE(heavy.width, light.width);
  }
  // A family with a bold file uses it as it is.
  EXPECT_TRUE(ResolveFace("MS Sans Serif", true).bold);
  EXPECT_NE(ResolveFace("MS Sans Serif", true).path, ResolveFace("MS Sans Serif", false).path);
}

}  // namespace
}  // namespace gfx
