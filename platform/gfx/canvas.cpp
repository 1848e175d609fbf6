/*
 * Paints shapes, bitmaps and text into target_. Callers pass logical coordinates, which are
 * shifted by origin_ to device coordinates. Pieces then cuts the area to the target and the clip
 * regions, and the pixel loops write to the resulting rectangles without further checks; SetPixel
 * tests its single point instead. Brush, pen, pen position, origin and clip are state shared
 * between calls, so their order matters.
 */
#include "platform/gfx/canvas.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/textengine.h"

namespace gfx {
namespace {

// The ternary raster function `code` (a truth table indexed by pattern << 2 | source << 1 | destination),
// applied bit by bit to three bytes.
uint8_t Rop3(uint8_t code, uint8_t p, uint8_t s, uint8_t d) {
  // Each set bit i of the code adds the positions where pattern, source and destination match the
  // bits of i. Code 0x66 has bits 1, 2, 5 and 6, which is source xor destination: 0xF0 and 0xFF
  // give 0x0F.
  unsigned r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!(code >> i & 1)) continue;
    unsigned m = (i & 4 ? p : ~p) & (i & 2 ? s : ~s) & (i & 1 ? d : ~d);
    r |= m;
  }
  return static_cast<uint8_t>(r);
}

// Stores blue, green, red and leaves the fourth byte of a 32-bit pixel as it is.
void PutColor(uint8_t* p, TColor c) {
  p[0] = GetBValue(c);
  p[1] = GetGValue(c);
  p[2] = GetRValue(c);
}

// The high half of the table is for pattern bit 1, the low half for 0. Equal halves, as in 0xCC,
// mean the pattern has no effect; 0xF0 depends on it.
bool UsesPattern(uint8_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

}  // namespace

// Replaces the clip rather than narrowing it. The region is stored in device coordinates, so a
// later change of origin_ does not move it.
void TCanvas::SetClipRegion(const TRegion& region) {
  TRegion device = region;
  device.Offset(origin_.x, origin_.y);
  clip_ = std::move(device);
}

void TCanvas::IntersectClipRect(const TRect& rect) {
  // Having no clip means the whole area, so that is what the first intersection starts from.
  if (!clip_) clip_ = TRegion(Area());
  clip_->IntersectWith(Device(rect));
}

void TCanvas::IntersectClipRegion(const TRegion& region) {
  TRegion device = region;
  device.Offset(origin_.x, origin_.y);
  if (clip_) device.IntersectWith(*clip_);
  device.IntersectWith(Area());
  clip_ = std::move(device);
}

// Includes deviceClip_, which the clip setters leave alone, and shifts the result back to logical
// coordinates.
TRegion TCanvas::ClipRegion() const {
  TRegion cut = clip_ ? *clip_ : TRegion(Area());
  cut.IntersectWith(Area());
  if (deviceClip_) cut.IntersectWith(*deviceClip_);
  cut.Offset(-origin_.x, -origin_.y);
  return cut;
}

TRect TCanvas::ClipRect() const { return ClipRegion().BoundingBox(); }

// Brings back the origin and the clip; brush and pen keep their present values. With nothing saved
// it does nothing.
void TCanvas::Restore() {
  if (saved_.empty()) return;
  origin_ = saved_.back().origin;
  clip_ = std::move(saved_.back().clip);
  saved_.pop_back();
}

// The drawing loops rely on the first cut against Area() to stay inside the target's rows. An
// absent clip region does not restrict, while an empty result means there is nothing to draw.
std::vector<TRect> TCanvas::Pieces(const TRect& area) const {
  std::vector<TRect> pieces;
  TRect inside = Intersect(area, Area());
  if (inside.IsEmpty()) return pieces;
  if (!deviceClip_) {
    pieces.push_back(inside);
  } else {
    pieces = deviceClip_->PiecesIn(inside);
  }
  if (!clip_ || pieces.empty()) return pieces;
  std::vector<TRect> cut;
  for (const TRect& p : pieces)
    for (const TRect& c : clip_->PiecesIn(p)) cut.push_back(c);
  return cut;
}

void TCanvas::FillPieces(const std::vector<TRect>& pieces, TColor color) {
  const int bpp = target_.BytesPerPixel();
  uint8_t px[4] = {GetBValue(color), GetGValue(color), GetRValue(color), 0};
  for (const TRect& r : pieces) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
      uint8_t* d = target_.ScanLine(y) + static_cast<size_t>(r.left) * bpp;
      // Three bytes are copied even for 32-bit pixels, so the fourth byte survives the fill.
      for (int32_t x = r.left; x < r.right; ++x, d += bpp) std::memcpy(d, px, 3);
    }
  }
}

void TCanvas::FillRect(const TRect& rect) {
  if (brush_.Style == TBrushStyle::bsClear) return;
  std::vector<TRect> pieces = Pieces(Device(rect));
  if (brush_.Style == TBrushStyle::bsSolid) {
    FillPieces(pieces, brush_.Color);
    return;
  }
  const int bpp = target_.BytesPerPixel();
  const bool backClear = brush_.PatternBackColor == clNone;
  for (const TRect& r : pieces) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
      // The pattern is anchored at the origin, not at the rectangle, so neighbouring fills join
      // without a seam. The mask works left of the origin too: -1 & 7 is 7.
      uint8_t bits = brush_.Pattern[(y - origin_.y) & 7];
      uint8_t* d = target_.ScanLine(y) + static_cast<size_t>(r.left) * bpp;
      for (int32_t x = r.left; x < r.right; ++x, d += bpp) {
        // The highest bit is the leftmost pixel: column 10 from the origin uses bit 7 - 2 = 5.
        // Zero bits leave the target alone if there is no back colour.
        if (bits >> (7 - ((x - origin_.x) & 7)) & 1) PutColor(d, brush_.Color);
        else if (!backClear) PutColor(d, brush_.PatternBackColor);
      }
    }
  }
}

void TCanvas::FrameRect(const TRect& logical) {
  if (logical.IsEmpty()) return;
  const TRect rect = Device(logical);
  // The side edges leave out the top and bottom rows, so corners are not listed twice.
  std::vector<TRect> pieces;
  for (const TRect& edge : {Rect(rect.left, rect.top, rect.right, rect.top + 1),
                            Rect(rect.left, rect.bottom - 1, rect.right, rect.bottom),
                            Rect(rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1),
                            Rect(rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1)}) {
    for (const TRect& p : Pieces(edge)) pieces.push_back(p);
  }
  // Uses the brush colour as a solid, whatever the brush style.
  FillPieces(pieces, brush_.Color);
}

void TCanvas::Rectangle(const TRect& rect) {
  if (rect.IsEmpty()) return;
  FillRect(Rect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1));
  // FrameRect draws in the brush colour, so the pen colour is lent to the brush and the whole
  // brush restored afterwards. A clear brush skips the interior but still gets its frame.
  TBrush saved = brush_;
  brush_.Color = pen_.Color;
  FrameRect(rect);
  brush_ = saved;
}

void TCanvas::SetPixel(int32_t lx, int32_t ly, TColor color) {
  const int32_t x = SaturatedAdd(lx, origin_.x), y = SaturatedAdd(ly, origin_.y);
  if (!Area().Contains(x, y)) return;
  if (clip_ && !clip_->Contains(x, y)) return;
  if (deviceClip_ && !deviceClip_->Contains(x, y)) return;
  target_.SetPixel(x, y, color);
}

// Leaves out the end point, so connected lines do not paint their joints twice. From (0,0) to
// (3,1), dx = 3, dy = -1 and err starts at 2; the pixels drawn are (0,0), (1,0) and (2,1).
void TCanvas::LineTo(int32_t x, int32_t y) {
  // Bresenham over 64-bit steps, so that far-away end points cannot overflow.
  int64_t x0 = penPos_.x, y0 = penPos_.y;
  const int64_t dx = std::llabs(x - x0), dy = -std::llabs(y - y0);
  const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
  int64_t err = dx + dy;
  // Logical bounds of the target, tested first because the walk covers the full line even where it
  // runs outside.
  const TRect bounds = gfx::Offset(Area(), -origin_.x, -origin_.y);
  while (x0 != x || y0 != y) {
    if (bounds.Contains(static_cast<int32_t>(x0), static_cast<int32_t>(y0)))
      SetPixel(static_cast<int32_t>(x0), static_cast<int32_t>(y0), pen_.Color);
    // Both tests must use the same e2, taken before err changes; a diagonal step passes both.
    int64_t e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
  // The pen moves even if clipping hid the whole line.
  penPos_ = {x, y};
}

void TCanvas::Combine(uint8_t* d, const uint8_t* s, int32_t col, int32_t row, uint8_t code) const {
  // 0xCC is a plain source copy, which needs no brush.
  if (code == 0xCC) {
    std::memcpy(d, s, 3);
    return;
  }
  TColor p = brush_.Color;
  const int32_t px = col - origin_.x, py = row - origin_.y;
  // A raster function needs a pattern value for the pixel, so a missing back colour counts as
  // black here, whereas FillRect skips such pixels.
  if (brush_.Style == TBrushStyle::bsPattern && UsesPattern(code) && !(brush_.Pattern[py & 7] >> (7 - (px & 7)) & 1))
    p = brush_.PatternBackColor == clNone ? clBlack : brush_.PatternBackColor;
  const uint8_t pat[3] = {GetBValue(p), GetGValue(p), GetRValue(p)};
  for (int k = 0; k < 3; ++k) d[k] = Rop3(code, pat[k], s[k], d[k]);
}

void TCanvas::BitBlt(int32_t lx, int32_t ly, int32_t w, int32_t h, const TBitmap& source, int32_t lsx, int32_t lsy,
                     TCopyMode rop) {
  if (w <= 0 || h <= 0) return;
  const int32_t x = SaturatedAdd(lx, origin_.x), y = SaturatedAdd(ly, origin_.y);
  const TRect from = SourceRect(source, Rect(lsx, lsy, lsx, lsy));
  const int32_t sx = from.left, sy = from.top;
  // Only where the source exists: map the source's bounds onto the destination.
  const int64_t ox = int64_t{x} - sx, oy = int64_t{y} - sy;
  // Column col reads source column col - ox. With x = 10 and sx = -5, ox is 15, so columns 10 to
  // 14 have no source and stay unchanged.
  TRect dest = gfx::Bounds(x, y, w, h);
  // Worked out in 64 bits and clamped, since an offset between far-apart points may not fit 32.
  TRect sourceOnDest{static_cast<int32_t>(std::clamp<int64_t>(ox, INT32_MIN, INT32_MAX)),
                     static_cast<int32_t>(std::clamp<int64_t>(oy, INT32_MIN, INT32_MAX)),
                     static_cast<int32_t>(std::clamp<int64_t>(ox + source.Width(), INT32_MIN, INT32_MAX)),
                     static_cast<int32_t>(std::clamp<int64_t>(oy + source.Height(), INT32_MIN, INT32_MAX))};
  std::vector<TRect> pieces = Pieces(Intersect(dest, sourceOnDest));
  if (pieces.empty()) return;

  // Copying within one bitmap reads from a snapshot, so overlapping blocks come out as if read first.
  std::optional<TBitmap> snapshot;
  const TBitmap* src = &source;
  if (&source == &target_) src = &snapshot.emplace(source);

  // The raster code sits in bits 16 to 23: 0x00CC0020 gives 0xCC.
  const uint8_t code = static_cast<uint8_t>(rop >> 16);
  const int dbpp = target_.BytesPerPixel(), sbpp = src->BytesPerPixel();
  for (const TRect& r : pieces) {
    for (int32_t row = r.top; row < r.bottom; ++row) {
      const uint8_t* s = src->ScanLine(static_cast<int32_t>(row - oy)) + (r.left - ox) * sbpp;
      uint8_t* d = target_.ScanLine(row) + static_cast<size_t>(r.left) * dbpp;
      // With equal pixel sizes whole rows are copied, including the fourth byte of 32-bit pixels;
      // Combine writes three bytes per pixel.
      if (code == 0xCC && dbpp == sbpp) {
        std::memcpy(d, s, static_cast<size_t>(r.Width()) * dbpp);
        continue;
      }
      for (int32_t col = r.left; col < r.right; ++col, s += sbpp, d += dbpp) Combine(d, s, col, row, code);
    }
  }
}

void TCanvas::CopyRect(const TRect& logicalDest, const TBitmap& source, const TRect& logicalSource) {
  if (logicalDest.Width() == logicalSource.Width() && logicalDest.Height() == logicalSource.Height()) {
    BitBlt(logicalDest.left, logicalDest.top, logicalDest.Width(), logicalDest.Height(), source, logicalSource.left,
           logicalSource.top, copyMode_);
    return;
  }
  // Also keeps dw and dh above zero for the divisions below.
  if (logicalDest.IsEmpty() || logicalSource.IsEmpty()) return;
  const TRect dest = Device(logicalDest), sourceRect = SourceRect(source, logicalSource);
  std::optional<TBitmap> snapshot;
  const TBitmap* src = &source;
  if (&source == &target_) src = &snapshot.emplace(source);
  // Nearest pixel: destination pixel i of n takes source pixel (2i + 1) * m / 2n of m.
  const int64_t dw = dest.Width(), dh = dest.Height(), sw = sourceRect.Width(), sh = sourceRect.Height();
  const uint8_t code = static_cast<uint8_t>(copyMode_ >> 16);
  const int dbpp = target_.BytesPerPixel(), sbpp = src->BytesPerPixel();
  for (const TRect& r : Pieces(dest)) {
    for (int32_t row = r.top; row < r.bottom; ++row) {
      // Sampling at pixel centres: stretching 2 rows to 4, the rows take 2/8, 6/8, 10/8 and 14/8,
      // that is 0, 0, 1, 1. Rows that fall outside the source leave the target unchanged.
      int64_t sy = sourceRect.top + ((2 * (row - int64_t{dest.top}) + 1) * sh) / (2 * dh);
      if (sy < 0 || sy >= src->Height()) continue;
      const uint8_t* line = src->ScanLine(static_cast<int32_t>(sy));
      uint8_t* d = target_.ScanLine(row) + static_cast<size_t>(r.left) * dbpp;
      for (int32_t col = r.left; col < r.right; ++col, d += dbpp) {
        int64_t sx = sourceRect.left + ((2 * (col - int64_t{dest.left}) + 1) * sw) / (2 * dw);
        if (sx < 0 || sx >= src->Width()) continue;
        Combine(d, line + sx * sbpp, col, row, code);
      }
    }
  }
}

void TCanvas::Draw(int32_t lx, int32_t ly, const TBitmap& source) {
  if (source.Empty()) return;
  if (!source.Transparent()) {
    // BitBlt passes its source corner through SourceRect, so the negated offset cancels that shift
    // and drawing starts at the bitmap's first pixel.
    const TRect whole = SourceRect(source, Rect(0, 0, 0, 0));
    BitBlt(lx, ly, source.Width(), source.Height(), source, -whole.left, -whole.top, copyMode_);
    return;
  }
  const int32_t x = SaturatedAdd(lx, origin_.x), y = SaturatedAdd(ly, origin_.y);
  // The key is compared by its colour bytes alone. This path copies the remaining pixels directly
  // and does not use copyMode_.
  const TColor key = RGBPart(source.TransparentColor());
  std::optional<TBitmap> snapshot;
  const TBitmap* src = &source;
  if (&source == &target_) src = &snapshot.emplace(source);
  const int dbpp = target_.BytesPerPixel(), sbpp = src->BytesPerPixel();
  for (const TRect& r : Pieces(gfx::Bounds(x, y, src->Width(), src->Height()))) {
    for (int32_t row = r.top; row < r.bottom; ++row) {
      const uint8_t* s = src->ScanLine(row - y) + static_cast<size_t>(r.left - x) * sbpp;
      uint8_t* d = target_.ScanLine(row) + static_cast<size_t>(r.left) * dbpp;
      for (int32_t col = r.left; col < r.right; ++col, s += sbpp, d += dbpp)
        if (RGB(s[2], s[1], s[0]) != key) std::memcpy(d, s, 3);
    }
  }
}

void TCanvas::TextOut(int32_t lx, int32_t ly, std::string_view text) {
  const int32_t x = SaturatedAdd(lx, origin_.x), y = SaturatedAdd(ly, origin_.y);
  // The background goes first, over the measured extent, so that the text lands on top.
  if (brush_.Style != TBrushStyle::bsClear) {
    TSize size = TextExtent(text);
    FillPieces(Pieces(gfx::Bounds(x, y, size.cx, size.cy)), brush_.Color);
  }
  int32_t width = DrawText(target_, font_, x, y, text, Pieces(Area()));
  // Advances the pen by the drawn width in logical coordinates, so a following call can continue
  // from there.
  penPos_ = {static_cast<int32_t>(std::clamp<int64_t>(int64_t{lx} + width, INT32_MIN, INT32_MAX)), ly};
}

// Fills the clip rectangle rather than the text's extent and, unlike TextOut, leaves the pen where
// it was.
void TCanvas::TextRect(const TRect& clipRect, int32_t lx, int32_t ly, std::string_view text) {
  std::vector<TRect> pieces = Pieces(Device(clipRect));
  if (brush_.Style != TBrushStyle::bsClear) FillPieces(pieces, brush_.Color);
  DrawText(target_, font_, SaturatedAdd(lx, origin_.x), SaturatedAdd(ly, origin_.y), text, pieces);
}

TSize TCanvas::TextExtent(std::string_view text) const { return gfx::TextExtent(font_, text); }

}  // namespace gfx
