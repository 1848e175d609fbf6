// The BMP file codec behind TBitmap's loading and saving.
//
// Reading accepts what the platform's bitmap accepts: the OS/2 1.x core header, the info header (40 bytes, and its
// 52- and 56-byte extensions with colour masks) and the version 4 and 5 headers; 1, 4, 8, 16, 24 and 32 bits per
// pixel; uncompressed, RLE8, RLE4 and bit-field pixels; bottom-up and top-down rows (RLE only bottom-up); palettes
// of any size up to the bit count's. Paletted and 16-bit files become 24-bit bitmaps, 32-bit files 32-bit ones.
// Pixels that an RLE file skips take palette entry 0; palette indexes past the palette are black.
//
// Anything else raises EInvalidGraphic "Bitmap image is not valid". The reader never reads outside the bytes it
// was given, and it refuses pictures the file cannot justify: uncompressed pixel data must be present in full, and
// an RLE picture may hold at most 256 pixels per byte of RLE data (plus 1 Mi pixels), at most 2 GiB in all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gfx/bitmap.h"
#include "platform/rtl/stream.h"

namespace gfx {

class BmpReader {
 public:
  // Reads a BMP file from the stream's position into `target`; see TBitmap::LoadFromStream.
  static void Load(rtl::TStream& stream, TBitmap& target);
  // Decodes a BMP file held in memory into `target` (unchanged on failure); returns the bytes the file occupies
  // up to the end of its pixel data. With `block` (the memory at `data` as a block the bitmap may keep), pixel rows
  // laid out as the bitmap's stay where they are (TBitmap::LoadFromBlock).
  static size_t Decode(const uint8_t* data, size_t size, TBitmap& target,
                       const std::shared_ptr<uint8_t[]>* block = nullptr);
};

// Writes `bitmap` as a 24-bit bottom-up BMP file with the 40-byte info header; an empty bitmap writes nothing.
void WriteBmp(const TBitmap& bitmap, rtl::TStream& stream);

}  // namespace gfx
