// TBitmap: a picture in memory with the platform bitmap's behaviour: width, height, pixel format, transparency,
// BMP loading and saving, and a canvas to draw on. Pixels are kept as a BMP file keeps them: bottom row first,
// blue-green-red(-fourth byte) per pixel, each row padded to a multiple of four bytes, so that 24-bit files load and
// save as one block. Copies share the pixel block until one of them writes to it (copy on write).
// A bitmap and its canvas belong to one thread at a time; copies may live on other threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gfx/color.h"
#include "platform/rtl/ansistring.h"
#include "platform/rtl/stream.h"

namespace gfx {

class TCanvas;
class BmpReader;

enum class TPixelFormat : uint8_t { pf24bit, pf32bit };
// tmAuto: the transparent colour is the bottom-left pixel; tmFixed: the colour last set.
enum class TTransparentMode : uint8_t { tmAuto, tmFixed };

class TBitmap {
 public:
  TBitmap();
  TBitmap(int32_t width, int32_t height, TPixelFormat format = TPixelFormat::pf24bit);
  // Copies take the picture and its transparency settings; each bitmap has its own canvas state.
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap& other);
  TBitmap(TBitmap&& other) noexcept;
  TBitmap& operator=(TBitmap&& other) noexcept;
  ~TBitmap();

  void Assign(const TBitmap& other) { *this = other; }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  // Resizes keeping the overlapping part; new pixels are black. Negative sizes count as 0.
  // Raises EOutOfMemory for pictures beyond 2 GiB or beyond the memory, leaving the picture as it was.
  void SetSize(int32_t width, int32_t height);
  void SetWidth(int32_t width) { SetSize(width, height_); }
  void SetHeight(int32_t height) { SetSize(width_, height); }

  TPixelFormat PixelFormat() const { return format_; }
  // Converts the pixels; going to 32 bits sets the fourth byte to 0. A failure leaves the picture as it was.
  void SetPixelFormat(TPixelFormat format);
  int BytesPerPixel() const { return format_ == TPixelFormat::pf32bit ? 4 : 3; }
  size_t Stride() const { return stride_; }
  // Row y (0 = top); blue, green, red and, at 32 bits, a fourth byte per pixel. y must be inside. The writable
  // form first gives this bitmap its own pixel block if a copy shares it.
  uint8_t* ScanLine(int32_t y) {
    if (pixels_.use_count() > 1) Unshare();
    return pixels_.get() + RowOffset(y);
  }
  const uint8_t* ScanLine(int32_t y) const { return pixels_.get() + RowOffset(y); }
  // The whole pixel block, bottom row first, Height() rows of Stride() bytes; null for an empty bitmap.
  const uint8_t* Bits() const { return pixels_.get(); }

  // The colour of a pixel; -1 (an invalid colour) outside the picture.
  TColor Pixel(int32_t x, int32_t y) const;
  // Sets one pixel to the RGB part of the colour; outside the picture nothing happens.
  void SetPixel(int32_t x, int32_t y, TColor color);

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent) { transparent_ = transparent; }
  // tmAuto: the bottom-left pixel (clNone for an empty picture); tmFixed: the colour set.
  TColor TransparentColor() const;
  // Fixes the transparent colour (mode becomes tmFixed).
  void SetTransparentColor(TColor color);
  TTransparentMode TransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode mode) { transparentMode_ = mode; }

  // BMP loading reads from the stream's position; an empty rest of stream gives an empty bitmap. A file the reader
  // does not accept raises EInvalidGraphic "Bitmap image is not valid" and leaves the bitmap unchanged. After a
  // successful load the position is right after the pixel data.
  void LoadFromStream(rtl::TStream& stream);
  void LoadFromFile(const rtl::AnsiString& path);
  // Loads the BMP file of `size` bytes at `file`, a block the bitmap may keep: a bottom-up file whose pixel rows are
  // laid out as the bitmap keeps them (24 bits, or 32 without bit fields) becomes the bitmap's picture where it lies,
  // without a copy, and the bitmap shares the block; any other file is decoded as LoadFromStream decodes it. The
  // same errors. A shared picture is copied before it is drawn on: to draw in the block, hold no other reference.
  void LoadFromBlock(std::shared_ptr<uint8_t[]> file, size_t size);
  // Writes a 24-bit BMP file with the info header; an empty bitmap writes nothing. Saving to a file replaces an
  // existing file only once the new one is complete; a failed save leaves the old one (savefile.h).
  void SaveToStream(rtl::TStream& stream) const;
  void SaveToFile(const rtl::AnsiString& path) const;

  // The bitmap's canvas, created on first use and owned by the bitmap.
  TCanvas& Canvas();

 private:
  friend class BmpReader;
  // Replaces the picture with one of the given size whose pixels the caller fills completely.
  void Allocate(int32_t width, int32_t height, TPixelFormat format, bool zeroFill);
  uint8_t* MutableBits();
  void Unshare();
  // Takes over the picture of `from` (size, format and pixel block), keeping this bitmap's other settings.
  void TakePixels(TBitmap& from);
  // Takes `pixels`, rows laid out as Allocate lays them out, as its picture.
  void Adopt(int32_t width, int32_t height, TPixelFormat format, std::shared_ptr<uint8_t[]> pixels);
  size_t RowOffset(int32_t y) const { return static_cast<size_t>(height_ - 1 - y) * stride_; }

  int32_t width_ = 0;
  int32_t height_ = 0;
  TPixelFormat format_ = TPixelFormat::pf24bit;
  size_t stride_ = 0;
  std::shared_ptr<uint8_t[]> pixels_;
  bool transparent_ = false;
  TTransparentMode transparentMode_ = TTransparentMode::tmAuto;
  TColor transparentColor_ = clNone;
  std::unique_ptr<TCanvas> canvas_;
};

}  // namespace gfx
