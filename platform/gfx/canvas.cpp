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
  unsigned r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!(code >> i & 1)) continue;
    unsigned m = (i & 4 ? p : ~p) & (i & 2 ? s : ~s) & (i & 1 ? d : ~d);
    r |= m;
  }
  return static_cast<uint8_t>(r);
}

void PutColor(uint8_t* p, TColor c) {
  p[0] = GetBValue(c);
  p[1] = GetGValue(c);
  p[2] = GetRValue(c);
}

bool UsesPattern(uint8_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

}  // namespace

TRect TCanvas::ClipRect() const {
  if (!clip_) return Area();
  TRegion cut = *clip_;
  cut.IntersectWith(Area());
  return cut.BoundingBox();
}

std::vector<TRect> TCanvas::Pieces(const TRect& area) const {
  std::vector<TRect> pieces;
  TRect inside = Intersect(area, Area());
  if (inside.IsEmpty()) return pieces;
  if (!clip_) {
    pieces.push_back(inside);
    return pieces;
  }
  for (const TRect& c : clip_->Rects()) {
    TRect r = Intersect(c, inside);
    if (!r.IsEmpty()) pieces.push_back(r);
  }
  return pieces;
}

void TCanvas::FillPieces(const std::vector<TRect>& pieces, TColor color) {
  const int bpp = target_.BytesPerPixel();
  uint8_t px[4] = {GetBValue(color), GetGValue(color), GetRValue(color), 0};
  for (const TRect& r : pieces) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
      uint8_t* d = target_.ScanLine(y) + static_cast<size_t>(r.left) * bpp;
      for (int32_t x = r.left; x < r.right; ++x, d += bpp) std::memcpy(d, px, 3);
    }
  }
}

void TCanvas::FillRect(const TRect& rect) {
  if (brush_.Style == TBrushStyle::bsClear) return;
  std::vector<TRect> pieces = Pieces(rect);
  if (brush_.Style == TBrushStyle::bsSolid) {
    FillPieces(pieces, brush_.Color);
    return;
  }
  const int bpp = target_.BytesPerPixel();
  const bool backClear = brush_.PatternBackColor == clNone;
  for (const TRect& r : pieces) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
      uint8_t bits = brush_.Pattern[y & 7];
      uint8_t* d = target_.ScanLine(y) + static_cast<size_t>(r.left) * bpp;
      for (int32_t x = r.left; x < r.right; ++x, d += bpp) {
        if (bits >> (7 - (x & 7)) & 1) PutColor(d, brush_.Color);
        else if (!backClear) PutColor(d, brush_.PatternBackColor);
      }
    }
  }
}

void TCanvas::FrameRect(const TRect& rect) {
  if (rect.IsEmpty()) return;
  std::vector<TRect> pieces;
  for (const TRect& edge : {Rect(rect.left, rect.top, rect.right, rect.top + 1),
                            Rect(rect.left, rect.bottom - 1, rect.right, rect.bottom),
                            Rect(rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1),
                            Rect(rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1)}) {
    for (const TRect& p : Pieces(edge)) pieces.push_back(p);
  }
  FillPieces(pieces, brush_.Color);
}

void TCanvas::Rectangle(const TRect& rect) {
  if (rect.IsEmpty()) return;
  FillRect(Rect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1));
  TBrush saved = brush_;
  brush_.Color = pen_.Color;
  FrameRect(rect);
  brush_ = saved;
}

void TCanvas::SetPixel(int32_t x, int32_t y, TColor color) {
  if (!Area().Contains(x, y)) return;
  if (clip_ && !clip_->Contains(x, y)) return;
  target_.SetPixel(x, y, color);
}

void TCanvas::LineTo(int32_t x, int32_t y) {
  // Bresenham over 64-bit steps, so that far-away end points cannot overflow.
  int64_t x0 = penPos_.x, y0 = penPos_.y;
  const int64_t dx = std::llabs(x - x0), dy = -std::llabs(y - y0);
  const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
  int64_t err = dx + dy;
  const TRect bounds = Area();
  while (x0 != x || y0 != y) {
    if (bounds.Contains(static_cast<int32_t>(x0), static_cast<int32_t>(y0)))
      SetPixel(static_cast<int32_t>(x0), static_cast<int32_t>(y0), pen_.Color);
    int64_t e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
  penPos_ = {x, y};
}

void TCanvas::Combine(uint8_t* d, const uint8_t* s, int32_t col, int32_t row, uint8_t code) const {
  if (code == 0xCC) {
    std::memcpy(d, s, 3);
    return;
  }
  TColor p = brush_.Color;
  if (brush_.Style == TBrushStyle::bsPattern && UsesPattern(code) && !(brush_.Pattern[row & 7] >> (7 - (col & 7)) & 1))
    p = brush_.PatternBackColor == clNone ? clBlack : brush_.PatternBackColor;
  const uint8_t pat[3] = {GetBValue(p), GetGValue(p), GetRValue(p)};
  for (int k = 0; k < 3; ++k) d[k] = Rop3(code, pat[k], s[k], d[k]);
}

void TCanvas::BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& source, int32_t sx, int32_t sy,
                     TCopyMode rop) {
  if (w <= 0 || h <= 0) return;
  // Only where the source exists: map the source's bounds onto the destination.
  const int64_t ox = int64_t{x} - sx, oy = int64_t{y} - sy;
  TRect dest = gfx::Bounds(x, y, w, h);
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

  const uint8_t code = static_cast<uint8_t>(rop >> 16);
  const int dbpp = target_.BytesPerPixel(), sbpp = src->BytesPerPixel();
  for (const TRect& r : pieces) {
    for (int32_t row = r.top; row < r.bottom; ++row) {
      const uint8_t* s = src->ScanLine(static_cast<int32_t>(row - oy)) + (r.left - ox) * sbpp;
      uint8_t* d = target_.ScanLine(row) + static_cast<size_t>(r.left) * dbpp;
      if (code == 0xCC && dbpp == sbpp) {
        std::memcpy(d, s, static_cast<size_t>(r.Width()) * dbpp);
        continue;
      }
      for (int32_t col = r.left; col < r.right; ++col, s += sbpp, d += dbpp) Combine(d, s, col, row, code);
    }
  }
}

void TCanvas::CopyRect(const TRect& dest, const TBitmap& source, const TRect& sourceRect) {
  if (dest.Width() == sourceRect.Width() && dest.Height() == sourceRect.Height()) {
    BitBlt(dest.left, dest.top, dest.Width(), dest.Height(), source, sourceRect.left, sourceRect.top, copyMode_);
    return;
  }
  if (dest.IsEmpty() || sourceRect.IsEmpty()) return;
  std::optional<TBitmap> snapshot;
  const TBitmap* src = &source;
  if (&source == &target_) src = &snapshot.emplace(source);
  // Nearest pixel: destination pixel i of n takes source pixel (2i + 1) * m / 2n of m.
  const int64_t dw = dest.Width(), dh = dest.Height(), sw = sourceRect.Width(), sh = sourceRect.Height();
  const uint8_t code = static_cast<uint8_t>(copyMode_ >> 16);
  const int dbpp = target_.BytesPerPixel(), sbpp = src->BytesPerPixel();
  for (const TRect& r : Pieces(dest)) {
    for (int32_t row = r.top; row < r.bottom; ++row) {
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

void TCanvas::Draw(int32_t x, int32_t y, const TBitmap& source) {
  if (source.Empty()) return;
  if (!source.Transparent()) {
    BitBlt(x, y, source.Width(), source.Height(), source, 0, 0, copyMode_);
    return;
  }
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

void TCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (brush_.Style != TBrushStyle::bsClear) {
    TSize size = TextExtent(text);
    FillPieces(Pieces(gfx::Bounds(x, y, size.cx, size.cy)), brush_.Color);
  }
  int32_t width = DrawText(target_, font_, x, y, text, Pieces(Area()));
  penPos_ = {static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} + width, INT32_MIN, INT32_MAX)), y};
}

void TCanvas::TextRect(const TRect& clipRect, int32_t x, int32_t y, std::string_view text) {
  std::vector<TRect> pieces = Pieces(clipRect);
  if (brush_.Style != TBrushStyle::bsClear) FillPieces(pieces, brush_.Color);
  DrawText(target_, font_, x, y, text, pieces);
}

TSize TCanvas::TextExtent(std::string_view text) const { return gfx::TextExtent(font_, text); }

}  // namespace gfx
