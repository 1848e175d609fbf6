// Picture files through the Windows Imaging Component (internal to the graphics library on Windows): encoding a
// bitmap as JPEG, PNG or BMP and decoding any file WIC reads. Each call runs in a COM apartment of its own thread
// (made when the thread has none, left as it was found). WIC's failures raise EInvalidGraphic "<format> error
// #<HRESULT in hex>"; stream errors pass through unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/bitmap.h"
#include "platform/rtl/stream.h"

namespace gfx::wic {

enum class FileKind { Jpeg, Png, Bmp };

// Writes the bitmap (24 or 32 bits; the fourth byte is not encoded) as a file of the kind. `quality` (0 to 1) is
// the JPEG encoder's "ImageQuality".
void Encode(const TBitmap& bitmap, FileKind kind, float quality, rtl::TStream& stream);

// Decodes the first frame of a picture file held in memory into a 24-bit bitmap. Refuses pictures of more than
// `maxPixels` pixels before it allocates them. Raises EInvalidGraphic "<kind> error #<HRESULT>".
TBitmap Decode(const uint8_t* data, size_t size, uint64_t maxPixels, FileKind kind);

}  // namespace gfx::wic
