/*
 * Paints a hall plan from back to front on one bitmap, first the floor, then the walls, then the
 * tables, and returns it as the bytes of a BMP file. Later layers cover earlier ones, so the order
 * of the calls matters. The helpers share the canvas and its brush and pen, and each sets the
 * colours it needs before drawing.
 */
#include "tools/relayhub/hallpicture.h"

#include <algorithm>

#include "platform/gfx/canvas.h"

namespace relayhub {
namespace {

using gfx::Rect;
using gfx::TCanvas;
using gfx::TColor;

constexpr TColor kWall = gfx::RGB(0x50, 0x48, 0x40);
constexpr TColor kWindow = gfx::RGB(0xA8, 0xD8, 0xF0);
constexpr TColor kTableTop = gfx::RGB(0xD2, 0xB4, 0x8C);
constexpr TColor kTableEdge = gfx::RGB(0x6E, 0x4A, 0x28);
constexpr TColor kChair = gfx::RGB(0x8B, 0x5A, 0x2B);

// Each channel of the colour scaled by percent / 100.
TColor Shade(TColor color, int percent) {
  // Computed in int and capped at 255, so a percent above 100 cannot wrap round; fractions are
  // dropped, as in 139 * 70 / 100 = 97.
  auto scale = [percent](uint8_t channel) { return static_cast<uint8_t>(std::min(255, channel * percent / 100)); };
  return gfx::RGB(scale(gfx::GetRValue(color)), scale(gfx::GetGValue(color)), scale(gfx::GetBValue(color)));
}

void Fill(TCanvas& canvas, const gfx::TRect& rect, TColor color) {
  canvas.Brush().Color = color;
  canvas.FillRect(rect);
}

void Box(TCanvas& canvas, const gfx::TRect& rect, TColor fill, TColor edge) {
  canvas.Brush().Color = fill;
  canvas.Pen().Color = edge;
  canvas.Rectangle(rect);
}

// Boards of 32-pixel rows whose joints are staggered from row to row.
void Parquet(TCanvas& canvas, int32_t width, int32_t height, TColor floor) {
  Fill(canvas, Rect(0, 0, width, height), floor);
  canvas.Pen().Color = Shade(floor, 92);
  for (int32_t y = 0; y < height; y += 32) {
    canvas.MoveTo(0, y);
    canvas.LineTo(width, y);
    // Even rows have joints at 0, 128, 256 and odd rows at 64, 192, 320.
    for (int32_t x = (y / 32) % 2 * 64; x < width; x += 128) {
      canvas.MoveTo(x, y);
      canvas.LineTo(x, y + 32);
    }
  }
}

// Walls on all four sides, windows in the top wall, a door gap in the bottom wall near the right corner.
void Walls(TCanvas& canvas, int32_t width, int32_t height, TColor floor) {
  const int32_t t = std::max(8, height / 60);
  Fill(canvas, Rect(0, 0, width, t), kWall);
  Fill(canvas, Rect(0, height - t, width, height), kWall);
  Fill(canvas, Rect(0, 0, t, height), kWall);
  Fill(canvas, Rect(width - t, 0, width, height), kWall);
  const int32_t pane = width / 10;
  // A pane is drawn only if it ends before the right wall. At 800 by 600 the wall is 10 thick and
  // five panes of 80 start at 66, 226, 386, 546 and 706.
  for (int32_t x = width / 12; x + pane < width - t; x += width / 5)
    Fill(canvas, Rect(x, t / 3, x + pane, t - t / 3), kWindow);
  const int32_t door = std::max(40, width / 14), doorLeft = width - t - door - width / 20;
  // Must come after the bottom wall, because the gap is floor colour painted over it.
  Fill(canvas, Rect(doorLeft, height - t, doorLeft + door, height), floor);
  canvas.Pen().Color = kWall;
  canvas.MoveTo(doorLeft + door, height - t);
  // Seven tenths both across and up makes a diagonal about as long as the door is wide.
  canvas.LineTo(doorLeft + door - door * 7 / 10, height - t - door * 7 / 10);  // the open door leaf
}

// A table top inside the touch square, chairs around it: one at each end, the rest shared by the long sides.
void Table(TCanvas& canvas, const TableShape& table) {
  const int32_t r = std::max(table.touchRange, 8);
  const int32_t chair = std::max(r / 3, 4);
  const int32_t halfWidth = table.seats >= 6 ? r * 4 / 5 : r * 3 / 5;
  const int32_t halfHeight = r * 3 / 5;
  const gfx::TRect top = Rect(table.left - halfWidth, table.top - halfHeight, table.left + halfWidth,
                              table.top + halfHeight);
  auto chairAt = [&](int32_t cx, int32_t cy) {
    // Subtracting the half from the whole keeps the box exactly chair pixels wide for odd sizes
    // too: 5 gives -2 to +3.
    Box(canvas, Rect(cx - chair / 2, cy - chair / 2, cx + chair - chair / 2, cy + chair - chair / 2), kChair,
        Shade(kChair, 70));
  };
  const int32_t ends = std::min(table.seats, 2);
  if (ends >= 1) chairAt(top.left - chair / 2 - 1, table.top);
  if (ends >= 2) chairAt(top.right + chair / 2, table.top);
  // Rounded up, so the first side takes the odd chair: 5 seats leave 3 after the ends, perSide is
  // 2, and the sides get 2 and 1. With no seats it is 0 and the division below is never reached.
  const int32_t perSide = (table.seats - ends + 1) / 2;
  for (int32_t side = 0, placed = ends; side < 2; ++side) {
    for (int32_t i = 0; i < perSide && placed < table.seats; ++i, ++placed) {
      // The middle of the i-th of perSide equal parts: a top 36 wide with two chairs has them at 9
      // and 27.
      const int32_t cx = top.left + (2 * i + 1) * (top.right - top.left) / (2 * perSide);
      chairAt(cx, side == 0 ? top.top - chair / 2 - 1 : top.bottom + chair / 2);
    }
  }
  Box(canvas, top, kTableTop, kTableEdge);
}

}  // namespace

std::string DrawHallPicture(int32_t width, int32_t height, int32_t floorColor, std::span<const TableShape> tables) {
  gfx::TBitmap picture(width, height);
  TCanvas& canvas = picture.Canvas();
  const TColor floor = gfx::RGBPart(floorColor);
  Parquet(canvas, width, height, floor);
  Walls(canvas, width, height, floor);
  for (const TableShape& table : tables) Table(canvas, table);
  rtl::TMemoryStream bmp;
  picture.SaveToStream(bmp);
  return std::string(reinterpret_cast<const char*>(bmp.Memory()), static_cast<size_t>(bmp.Size()));
}

}  // namespace relayhub
