/*
 * Keeps a picture as one reference-counted block of padded rows, stored bottom row first, and
 * implements resizing, format conversion, pixel access, and BMP loading and saving around it.
 * Copies share the block; the writable ScanLine and MutableBits call Unshare first when another
 * reference exists, so code that only reads should go through a const bitmap. Resizing and
 * conversion build a temporary bitmap and then take over its pixels, which keeps the old picture
 * intact if memory runs out. Width, height, format and stride describe the block and must change
 * together with it.
 */
#include "platform/gfx/bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/gfx/bmpcodec.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/savefile.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/largepages.h"

namespace gfx {
namespace {

// A picture of exactly this size is still accepted, since Allocate refuses only larger ones.
constexpr uint64_t kMaxPictureBytes = uint64_t{1} << 31;

// Rounds the row up to a multiple of four: 5 pixels at 24 bits take 15 bytes, and (15 + 3) with
// the low two bits cleared gives 16.
size_t RowBytes(int32_t width, TPixelFormat format) {
  size_t bpp = format == TPixelFormat::pf32bit ? 4 : 3;
  return (static_cast<size_t>(width) * bpp + 3) & ~size_t{3};
}

}  // namespace

TBitmap::TBitmap() = default;

// The format must be in place before SetSize runs, because SetSize allocates with format_.
TBitmap::TBitmap(int32_t width, int32_t height, TPixelFormat format) : format_(format) { SetSize(width, height); }

TBitmap::TBitmap(const TBitmap& other) { *this = other; }

// Only the reference to the pixel block is copied, so the cost does not depend on the picture's
// size. canvas_ is left out on purpose: it is bound to its own bitmap.
TBitmap& TBitmap::operator=(const TBitmap& other) {
  if (this == &other) return *this;
  width_ = other.width_;
  height_ = other.height_;
  format_ = other.format_;
  stride_ = other.stride_;
  pixels_ = other.pixels_;
  transparent_ = other.transparent_;
  transparentMode_ = other.transparentMode_;
  transparentColor_ = other.transparentColor_;
  return *this;
}

TBitmap::TBitmap(TBitmap&& other) noexcept { *this = std::move(other); }

// The source ends up as an empty 0 by 0 picture but keeps its format and transparency settings.
TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
  if (this == &other) return *this;
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  format_ = other.format_;
  stride_ = std::exchange(other.stride_, 0);
  pixels_ = std::move(other.pixels_);
  transparent_ = other.transparent_;
  transparentMode_ = other.transparentMode_;
  transparentColor_ = other.transparentColor_;
  return *this;  // each bitmap keeps its own canvas, which draws on whatever picture it holds
}

TBitmap::~TBitmap() = default;

void TBitmap::Allocate(int32_t width, int32_t height, TPixelFormat format, bool zeroFill) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  size_t stride = RowBytes(width, format);
  // The product is formed in 64 bits so that an oversized request is caught: 100000 by 100000 at
  // 24 bits gives 30,000,000,000 bytes and is refused.
  uint64_t bytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
  if (bytes > kMaxPictureBytes) throw rtl::EOutOfMemory();
  std::shared_ptr<uint8_t[]> pixels;
  if (bytes > 0) {
    try {
      pixels.reset(new uint8_t[bytes]);
    } catch (const std::bad_alloc&) {
      throw rtl::EOutOfMemory();
    }
    rtl::AdviseLargePages(pixels.get(), bytes);
    if (zeroFill) {
      std::memset(pixels.get(), 0, bytes);
    } else {
      // Row padding is never drawn on but is written to files: keep it defined.
      size_t used = static_cast<size_t>(width) * (format == TPixelFormat::pf32bit ? 4 : 3);
      // For 5 pixels at 24 bits, used is 15 and stride 16, so one byte per row is cleared.
      if (used < stride)
        for (int32_t y = 0; y < height; ++y) std::memset(pixels.get() + y * stride + used, 0, stride - used);
    }
  }
  // The members change only after the allocation has succeeded, so an EOutOfMemory leaves the old
  // picture in place.
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  format_ = format;
  stride_ = stride;
}

// Nothing is checked or copied here: the caller must pass non-negative sizes and a block with at
// least RowBytes(width, format) * height bytes from the given pointer on, starting with the bottom
// row.
void TBitmap::Adopt(int32_t width, int32_t height, TPixelFormat format, std::shared_ptr<uint8_t[]> pixels) {
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  format_ = format;
  stride_ = RowBytes(width, format);
}

// Called when the use count is above 1, so there is a block to copy. The shared block is dropped
// only after the copy is complete; the other holders keep it unchanged.
void TBitmap::Unshare() {
  const size_t bytes = stride_ * static_cast<size_t>(height_);
  std::shared_ptr<uint8_t[]> own;
  try {
    own.reset(new uint8_t[bytes]);
  } catch (const std::bad_alloc&) {
    throw rtl::EOutOfMemory();
  }
  rtl::AdviseLargePages(own.get(), bytes);
  std::memcpy(own.get(), pixels_.get(), bytes);
  pixels_ = std::move(own);
}

// An empty bitmap has a use count of 0 and gives null.
uint8_t* TBitmap::MutableBits() {
  if (pixels_.use_count() > 1) Unshare();
  return pixels_.get();
}

void TBitmap::SetSize(int32_t width, int32_t height) {
  // Clamping comes before the comparison, so a negative size on an already empty picture counts as
  // no change.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  // The new block is made first, so that a size the memory cannot hold leaves the picture as it was.
  TBitmap resized;
  resized.Allocate(width, height, format_, true);
  // The const reference selects the read-only ScanLine; the writable one would first copy a shared
  // block that is about to be replaced.
  const TBitmap& old = *this;
  // Rows are counted from the top, so the top-left part survives: going from 4 by 4 to 6 by 2 at
  // 24 bits copies the upper 2 rows, 12 bytes each.
  int32_t rows = std::min(height, height_);
  size_t bytes = static_cast<size_t>(std::min(width, width_)) * BytesPerPixel();
  if (bytes > 0)
    for (int32_t y = 0; y < rows; ++y) std::memcpy(resized.ScanLine(y), old.ScanLine(y), bytes);
  TakePixels(resized);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  TBitmap converted;
  // The zero fill supplies the fourth byte when going to 32 bits, as the loop writes only blue,
  // green and red.
  converted.Allocate(width_, height_, format, true);
  const TBitmap& old = *this;
  int from = old.BytesPerPixel(), to = converted.BytesPerPixel();
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* s = old.ScanLine(y);
    uint8_t* d = converted.ScanLine(y);
    for (int32_t x = 0; x < width_; ++x, s += from, d += to) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
  TakePixels(converted);
}

// Used instead of move assignment, which would also overwrite the transparency settings with the
// temporary's defaults.
void TBitmap::TakePixels(TBitmap& from) {
  width_ = std::exchange(from.width_, 0);
  height_ = std::exchange(from.height_, 0);
  format_ = from.format_;
  stride_ = std::exchange(from.stride_, 0);
  pixels_ = std::move(from.pixels_);
}

TColor TBitmap::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  const uint8_t* p = ScanLine(y) + static_cast<size_t>(x) * BytesPerPixel();
  // Bytes lie as blue, green, red, hence the reversed indexes; a fourth byte is ignored.
  return RGB(p[2], p[1], p[0]);
}

void TBitmap::SetPixel(int32_t x, int32_t y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // This is the writable ScanLine, so a shared block is copied before the first pixel changes.
  uint8_t* p = ScanLine(y) + static_cast<size_t>(x) * BytesPerPixel();
  p[0] = GetBValue(color);
  p[1] = GetGValue(color);
  p[2] = GetRValue(color);
}

TColor TBitmap::TransparentColor() const {
  if (transparentMode_ == TTransparentMode::tmFixed) return transparentColor_;
  if (Empty()) return clNone;
  // The last row counted from the top is the bottom one, so this reads the first pixel of the
  // block.
  return Pixel(0, height_ - 1);
}

void TBitmap::SetTransparentColor(TColor color) {
  transparentColor_ = color;
  transparentMode_ = TTransparentMode::tmFixed;
}

void TBitmap::LoadFromStream(rtl::TStream& stream) { BmpReader::Load(stream, *this); }

void TBitmap::LoadFromBlock(std::shared_ptr<uint8_t[]> file, size_t size) {
  // No data means an empty bitmap, not an error; the current pixel format is kept.
  if (size == 0) {
    Allocate(0, 0, format_, false);
    return;
  }
  // The address of the owning pointer goes along so that the reader can keep the block as the
  // picture.
  BmpReader::Decode(file.get(), size, *this, &file);
}

void TBitmap::LoadFromFile(const rtl::AnsiString& path) {
  rtl::TFileStream file(path, rtl::TFileStream::fmOpenRead);
  LoadFromStream(file);
}

void TBitmap::SaveToStream(rtl::TStream& stream) const { WriteBmp(*this, stream); }

void TBitmap::SaveToFile(const rtl::AnsiString& path) const {
  SaveReplacing(path, [this](rtl::TStream& file) { SaveToStream(file); });
}

TCanvas& TBitmap::Canvas() {
  // The canvas is tied to this object, so a returned reference stays valid when another picture is
  // assigned to the bitmap.
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
  return *canvas_;
}

}  // namespace gfx
