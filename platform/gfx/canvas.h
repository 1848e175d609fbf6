// TCanvas: drawing on a TBitmap with the platform canvas's tools: a brush (solid, clear or an 8x8 one-bit pattern),
// a pen for lines, a font for text, a copy mode for bit-block transfers, and a clip made of a list of rectangles.
// Coordinates are logical: the bitmap pixel of logical (x, y) is (x, y) + Origin(), so a window paints in its own
// client coordinates into a bitmap that holds many windows. Everything drawn is cut to the bitmap and to the clip.
// Origin and clip can be saved and restored as a stack (Save, Restore, TCanvasSaver). Colours are drawn by their
// RGB part. A canvas belongs to its bitmap and to one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/region.h"

namespace gfx {

enum class TBrushStyle : uint8_t { bsSolid, bsClear, bsPattern };

// Eight rows of eight pixels, top row first; bit 7 is the leftmost pixel. The pattern repeats from the canvas's
// logical (0, 0), so logical pixel (x, y) takes bit 7 - x % 8 of row y % 8 whatever the origin.
using TBrushPattern = std::array<uint8_t, 8>;

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
  TBrushPattern Pattern{};
  // With bsPattern, clear bits take this colour; with clNone they keep their pixel (and count as black in
  // bit-block operations that use the pattern).
  TColor PatternBackColor = clNone;
};

// Lines are one pixel wide.
struct TPen {
  TColor Color = clBlack;
};

// Ternary raster operations: each of the 256 boolean functions of pattern (the brush), source and destination,
// coded as the platform codes them (bits 16 to 23 are the function's truth table).
using TCopyMode = uint32_t;
inline constexpr TCopyMode cmBlackness = 0x00000042;
inline constexpr TCopyMode cmDstInvert = 0x00550009;
inline constexpr TCopyMode cmMergeCopy = 0x00C000CA;
inline constexpr TCopyMode cmMergePaint = 0x00BB0226;
inline constexpr TCopyMode cmNotSrcCopy = 0x00330008;
inline constexpr TCopyMode cmNotSrcErase = 0x001100A6;
inline constexpr TCopyMode cmPatCopy = 0x00F00021;
inline constexpr TCopyMode cmPatInvert = 0x005A0049;
inline constexpr TCopyMode cmPatPaint = 0x00FB0A09;
inline constexpr TCopyMode cmSrcAnd = 0x008800C6;
inline constexpr TCopyMode cmSrcCopy = 0x00CC0020;
inline constexpr TCopyMode cmSrcErase = 0x00440328;
inline constexpr TCopyMode cmSrcInvert = 0x00660046;
inline constexpr TCopyMode cmSrcPaint = 0x00EE0086;
inline constexpr TCopyMode cmWhiteness = 0x00FF0062;

class TCanvas {
 public:
  explicit TCanvas(TBitmap& target) : target_(target) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TBitmap& Bitmap() { return target_; }
  TBrush& Brush() { return brush_; }
  TPen& Pen() { return pen_; }
  TFont& Font() { return font_; }
  TCopyMode CopyMode() const { return copyMode_; }
  void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }

  // The bitmap pixel of logical (0, 0).
  TPoint Origin() const { return origin_; }
  void SetOrigin(TPoint origin) { origin_ = origin; }
  void MoveOrigin(int32_t dx, int32_t dy) { origin_ = {SaturatedAdd(origin_.x, dx), SaturatedAdd(origin_.y, dy)}; }

  // The clip, in logical coordinates when set (it stays on the same pixels when the origin moves later); without
  // one, the whole bitmap.
  void SetClipRect(const TRect& rect) { clip_ = TRegion(Device(rect)); }
  void SetClipRegion(const TRegion& region);
  void SetClipRects(const std::vector<TRect>& rects) { SetClipRegion(TRegion(rects)); }
  // Narrows the clip to its part inside `rect` (or inside `region`).
  void IntersectClipRect(const TRect& rect);
  void IntersectClipRegion(const TRegion& region);
  void RemoveClip() { clip_.reset(); }
  bool HasClip() const { return clip_.has_value(); }
  // The smallest rectangle holding what may be drawn (the clip cut to the bitmap), logical.
  TRect ClipRect() const;
  // What may be drawn, cut to the bitmap and to the device clip, logical.
  TRegion ClipRegion() const;

  // The part of the bitmap that this canvas may touch at all, in bitmap pixels, whatever its clip and origin (a
  // window's canvas is held to the window's visible region this way); none: the whole bitmap. Not saved by Save.
  void SetDeviceClip(std::optional<TRegion> region) { deviceClip_ = std::move(region); }
  const std::optional<TRegion>& DeviceClip() const { return deviceClip_; }

  // Pushes the origin and the clip; Restore pops them back. Restore without a Save does nothing.
  void Save() { saved_.push_back({origin_, clip_}); }
  void Restore();
  size_t SaveDepth() const { return saved_.size(); }

  // Fills with the brush; a clear brush leaves the pixels as they are.
  void FillRect(const TRect& rect);
  // A one-pixel outline just inside the rectangle, in the brush colour.
  void FrameRect(const TRect& rect);
  // An outline in the pen colour just inside the rectangle and the inside filled with the brush.
  void Rectangle(const TRect& rect);
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { Rectangle(Rect(x1, y1, x2, y2)); }

  TColor Pixel(int32_t x, int32_t y) const {
    return target_.Pixel(SaturatedAdd(x, origin_.x), SaturatedAdd(y, origin_.y));
  }
  void SetPixel(int32_t x, int32_t y, TColor color);

  // Lines in the pen colour from the pen position up to, not including, the end point, which becomes the pen
  // position.
  void MoveTo(int32_t x, int32_t y) { penPos_ = {x, y}; }
  void LineTo(int32_t x, int32_t y);
  TPoint PenPos() const { return penPos_; }

  // Bit-block transfer of the w x h block at (sx, sy) of `source` to (x, y) with a raster operation. Only pixels
  // whose source lies inside `source` are touched. `source` may be this canvas's own bitmap; (sx, sy) are then
  // logical too, otherwise pixels of `source`.
  void BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& source, int32_t sx, int32_t sy,
              TCopyMode rop);
  // Copies `sourceRect` of `source` onto `dest` with the copy mode, stretching (nearest pixel) when the sizes differ.
  // As with BitBlt, `sourceRect` is logical when `source` is this canvas's own bitmap.
  void CopyRect(const TRect& dest, const TBitmap& source, const TRect& sourceRect);
  // Draws a whole bitmap at (x, y): a transparent bitmap leaves the pixels of its transparent colour out; otherwise
  // the copy mode applies.
  void Draw(int32_t x, int32_t y, const TBitmap& source);

  // Text in the font with its cell's top-left corner at (x, y) (textengine.h). A brush that is not clear first
  // fills the cell in the brush colour. The pen moves to the end of the text.
  void TextOut(int32_t x, int32_t y, std::string_view text);
  // As TextOut, but nothing is drawn outside `clipRect`; a brush that is not clear fills the whole rectangle.
  void TextRect(const TRect& clipRect, int32_t x, int32_t y, std::string_view text);
  TSize TextExtent(std::string_view text) const;
  int32_t TextWidth(std::string_view text) const { return TextExtent(text).cx; }
  int32_t TextHeight(std::string_view text) const { return TextExtent(text).cy; }

 private:
  struct SavedState {
    TPoint origin;
    std::optional<TRegion> clip;
  };
  TRect Device(const TRect& r) const { return gfx::Offset(r, origin_.x, origin_.y); }
  // The parts of `area` (bitmap pixels) that may be drawn: cut to the bitmap and to the clip, disjoint.
  std::vector<TRect> Pieces(const TRect& area) const;
  // The source block of a transfer in `source`'s pixels.
  TRect SourceRect(const TBitmap& source, const TRect& logical) const {
    return &source == &target_ ? Device(logical) : logical;
  }
  TRect Area() const { return {0, 0, target_.Width(), target_.Height()}; }
  void FillPieces(const std::vector<TRect>& pieces, TColor color);
  // One pixel of a raster operation: d from the brush at (col, row), the source pixel s and d itself.
  void Combine(uint8_t* d, const uint8_t* s, int32_t col, int32_t row, uint8_t code) const;

  TBitmap& target_;
  TBrush brush_;
  TPen pen_;
  TFont font_;
  TCopyMode copyMode_ = cmSrcCopy;
  TPoint origin_;
  std::optional<TRegion> clip_;  // bitmap pixels
  std::optional<TRegion> deviceClip_;
  std::vector<SavedState> saved_;
  TPoint penPos_;  // logical
};

// Saves a canvas's origin and clip for the scope it lives in.
class TCanvasSaver {
 public:
  explicit TCanvasSaver(TCanvas& canvas) : canvas_(canvas) { canvas_.Save(); }
  ~TCanvasSaver() { canvas_.Restore(); }
  TCanvasSaver(const TCanvasSaver&) = delete;
  TCanvasSaver& operator=(const TCanvasSaver&) = delete;

 private:
  TCanvas& canvas_;
};

}  // namespace gfx
