/*
 * Writes a bitmap to a stream as one 54-byte header followed by the pixel rows, bottom row first.
 * A 24-bit bitmap goes out in one write straight from its own memory; a 32-bit one is converted
 * through a buffer of about 1 MiB.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/bmpcodec.h"

namespace gfx {
namespace {

void Put16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8); }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

constexpr size_t kHeadersSize = 14 + 40;
constexpr size_t kChunkBytes = size_t{1} << 20;

}  // namespace

void WriteBmp(const TBitmap& bitmap, rtl::TStream& stream) {
  if (bitmap.Empty()) return;
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  // Rows are padded to four bytes: 127 pixels take 381 bytes, stored as 384.
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  const uint64_t imageSize = static_cast<uint64_t>(stride) * static_cast<uint64_t>(h);

  // The fields not set below stay zero, which stands for no compression and a default palette
  // size.
  uint8_t head[kHeadersSize] = {'B', 'M'};
  Put32(head + 2, static_cast<uint32_t>(kHeadersSize + imageSize));
  Put32(head + 10, kHeadersSize);
  Put32(head + 14, 40);
  Put32(head + 18, static_cast<uint32_t>(w));
  Put32(head + 22, static_cast<uint32_t>(h));  // positive: bottom row first
  Put16(head + 26, 1);
  Put16(head + 28, 24);
  Put32(head + 34, static_cast<uint32_t>(imageSize));
  stream.WriteBuffer(head, sizeof head);

  if (bitmap.PixelFormat() == TPixelFormat::pf24bit) {  // the bitmap's block is the file's pixel data
    stream.WriteBuffer(bitmap.Bits(), static_cast<int64_t>(imageSize));
    return;
  }
  // 32-bit rows are narrowed in chunks, so that a file stream still sees few large writes.
  const int32_t rowsPerChunk = static_cast<int32_t>(std::max<size_t>(1, kChunkBytes / stride));
  // Holds at least one row, even if a row is longer than a chunk.
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min(rowsPerChunk, h)) * stride);
  // The inner loop lowers y, so the last chunk may be short.
  for (int32_t y = h - 1; y >= 0;) {
    int32_t rows = std::min(rowsPerChunk, y + 1);
    uint8_t* d = chunk.data();
    for (int32_t i = 0; i < rows; ++i, --y, d += stride) {
      const uint8_t* s = bitmap.ScanLine(y);
      for (int32_t x = 0; x < w; ++x) std::memcpy(d + x * 3, s + x * 4, 3);
      // The buffer is reused, so padding is cleared explicitly.
      std::memset(d + static_cast<size_t>(w) * 3, 0, stride - static_cast<size_t>(w) * 3);
    }
    stream.WriteBuffer(chunk.data(), static_cast<int64_t>(d - chunk.data()));
  }
}

}  // namespace gfx
