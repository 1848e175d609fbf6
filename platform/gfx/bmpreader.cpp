/*
 * Turns the bytes of a BMP file into a TBitmap. Load finds the bytes behind a stream and hands
 * them to Decode, which has ParseHeaders check the headers and gather them in a Layout. Decode
 * then weighs the picture's size against the data present before it allocates, and adopts the
 * caller's block, copies the rows whole, or calls DecodeRows or DecodeRle. The result grows in a
 * local bitmap that is moved into the target as the last step, so an exception on the way leaves
 * the target untouched.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/gfx/bmpcodec.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/rtlconsts.h"

namespace gfx {
namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
constexpr size_t kFileHeaderSize = 14;
// A picture may be larger than its codes describe, since deltas skip pixels; the free allowance
// keeps small files with much skipping valid. With 100 bytes of RLE data the limit is 256 * 100 +
// 1048576 = 1074176 pixels.
constexpr uint64_t kRlePixelsPerByte = 256;
constexpr uint64_t kRleFreePixels = uint64_t{1} << 20;
constexpr uint64_t kMaxOutputBytes = uint64_t{1} << 31;

[[noreturn]] void Invalid() { throw rtl::EInvalidGraphic(rtl::consts::kInvalidBitmap); }

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Built byte by byte, so it reads little-endian values at unaligned addresses on any host. The top
// byte is widened to unsigned first, to keep a set high bit out of an int's sign.
uint32_t U32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// One colour channel described by a bit mask, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;

  // Mask 0x03E0 gives shift 5 and max 31. An empty mask must return early: countr_zero would give
  // 32, and shifting a 32-bit value by that much is undefined.
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  // Adding max / 2 rounds to nearest: for mask 0x03E0, pixel 0x0200 holds 16, and (16 * 255 + 15)
  // / 31 = 132. The sum is 64-bit because a mask may span all 32 bits. A channel without a mask
  // reads as 0.
  uint8_t Get(uint32_t pixel) const {
    if (max == 0) return 0;
    uint64_t v = (pixel & mask) >> shift;
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
  }
};

// The header fields in one form for all header kinds. Once ParseHeaders returns, width and height
// are positive, and the sign of the file's height survives only in topDown.
struct Layout {
  int64_t width = 0;
  int64_t height = 0;
  bool topDown = false;
  unsigned bitCount = 0;
  uint32_t compression = kRgb;
  uint32_t sizeImage = 0;
  uint32_t masks[4] = {};  // red, green, blue, alpha
  // Holds 256 entries whatever the bit count, so an index taken from any byte stays inside the
  // array.
  std::array<std::array<uint8_t, 3>, 256> palette{};  // blue, green, red; entries past the file's stay black
  size_t paletteCount = 0;
  size_t pixelOffset = 0;
};

// Parses and checks the headers and the palette. Every offset used later lies inside [0, size).
Layout ParseHeaders(const uint8_t* data, size_t size) {
  // The size test comes first, so that short input is refused before a byte of it is read; 18
  // bytes reach to the end of the header size field.
  if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') Invalid();
  uint32_t offBits = U32(data + 10);
  uint32_t headerSize = U32(data + 14);
  const bool core = headerSize == 12;
  if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
    Invalid();
  // From here the fixed fields can be read unchecked: the core branch reads 12 header bytes, the
  // other branch no more than 40.
  if (size < kFileHeaderSize + headerSize) Invalid();
  const uint8_t* h = data + kFileHeaderSize;

  Layout l;
  unsigned planes;
  uint32_t clrUsed = 0;
  if (core) {
    l.width = U16(h + 4);
    l.height = U16(h + 6);
    planes = U16(h + 8);
    l.bitCount = U16(h + 10);
    if (l.bitCount != 1 && l.bitCount != 4 && l.bitCount != 8 && l.bitCount != 24) Invalid();
  } else {
    l.width = I32(h + 4);
    int32_t height = I32(h + 8);
    planes = U16(h + 12);
    l.bitCount = U16(h + 14);
    l.compression = U32(h + 16);
    l.sizeImage = U32(h + 20);
    clrUsed = U32(h + 32);
    if (height < 0) {
      l.topDown = true;
      // Widened before the sign changes, because -2147483648 has no positive counterpart in 32
      // bits.
      l.height = -static_cast<int64_t>(height);
    } else {
      l.height = height;
    }
  }
  if (planes != 1 || l.width <= 0 || l.height <= 0) Invalid();
  switch (l.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: Invalid();
  }
  switch (l.compression) {
    case kRgb: break;
    case kRle8: if (l.bitCount != 8 || l.topDown) Invalid(); break;
    case kRle4: if (l.bitCount != 4 || l.topDown) Invalid(); break;
    case kBitFields: if (l.bitCount != 16 && l.bitCount != 32) Invalid(); break;
    default: Invalid();
  }

  size_t tableStart = kFileHeaderSize + headerSize;
  if (l.compression == kBitFields) {
    const uint8_t* m;
    // Headers of 52 bytes or more contain the masks. After a 40-byte header they follow as 12
    // extra bytes, which pushes the palette back.
    if (headerSize >= 52) {
      m = h + 40;
    } else {
      if (size < tableStart + 12) Invalid();
      m = data + tableStart;
      tableStart += 12;
    }
    l.masks[0] = U32(m);
    l.masks[1] = U32(m + 4);
    l.masks[2] = U32(m + 8);
    if (headerSize >= 56) l.masks[3] = U32(h + 52);
  } else if (l.bitCount == 16) {
    l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
  } else if (l.bitCount == 32) {
    l.masks[0] = 0xFF0000, l.masks[1] = 0xFF00, l.masks[2] = 0xFF;
  }

  const size_t entrySize = core ? 3 : 4;
  size_t entries = 0;
  if (l.bitCount <= 8) {
    size_t full = size_t{1} << l.bitCount;
    // A count of 0 means a full palette: 256 entries at 8 bits. A count of 300 there is refused.
    if (clrUsed > full) Invalid();
    entries = clrUsed ? clrUsed : full;
  }
  // An offset of 0 puts the pixels straight after the palette, for instance at 14 + 40 + 256 * 4 =
  // 1078.
  if (offBits == 0) offBits = static_cast<uint32_t>(tableStart + entries * entrySize);
  // The lower bound also keeps the subtraction below from wrapping around. An offset equal to size
  // passes and leaves no pixel data.
  if (offBits < tableStart || offBits > size) Invalid();
  // A palette that runs into the pixel data is cut where the pixels begin.
  entries = std::min(entries, (offBits - tableStart) / entrySize);
  // Division drops a partly covered entry: with the table at 54 and pixels at 60, (60 - 54) / 4
  // leaves one entry.
  for (size_t i = 0; i < entries; ++i) {
    const uint8_t* e = data + tableStart + i * entrySize;
    l.palette[i] = {e[0], e[1], e[2]};
  }
  l.paletteCount = entries;
  l.pixelOffset = offBits;
  return l;
}

void PutPixel(uint8_t* row, int64_t x, int bpp, const std::array<uint8_t, 3>& bgr) {
  uint8_t* p = row + x * bpp;
  p[0] = bgr[0];
  p[1] = bgr[1];
  p[2] = bgr[2];
}

// Uncompressed and bit-field rows. `rowOf(r)` gives the bitmap row of file row r.
void DecodeRows(const Layout& l, const uint8_t* pixels, TBitmap& out) {
  // File rows are padded to four bytes: 127 pixels of 24 bits are 3048 bits, which makes 96 words
  // or 384 bytes.
  const size_t fileStride = ((static_cast<size_t>(l.width) * l.bitCount + 31) / 32) * 4;
  const int bpp = out.BytesPerPixel();
  const int32_t w = static_cast<int32_t>(l.width);
  const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]), alpha(l.masks[3]);
  // These masks describe bytes already in the bitmap's blue, green, red, alpha order, so rows can
  // be copied without taking pixels apart.
  const bool plain32 = l.bitCount == 32 && l.masks[0] == 0xFF0000 && l.masks[1] == 0xFF00 && l.masks[2] == 0xFF &&
                       (l.masks[3] == 0 || l.masks[3] == 0xFF000000);
  for (int64_t r = 0; r < l.height; ++r) {
    const uint8_t* s = pixels + r * fileStride;
    uint8_t* d = out.ScanLine(static_cast<int32_t>(l.topDown ? r : l.height - 1 - r));
    switch (l.bitCount) {
      case 24:
        // Copies the pixels without the row padding, which Decode allows to be missing after the
        // last row.
        std::memcpy(d, s, static_cast<size_t>(w) * 3);
        break;
      case 32:
        if (plain32) {
          std::memcpy(d, s, static_cast<size_t>(w) * 4);
          // Without an alpha mask the fourth byte means nothing, so it is cleared, as alpha.Get
          // would do on the slower path.
          if (l.compression == kBitFields && l.masks[3] == 0)
            for (int32_t x = 0; x < w; ++x) d[x * 4 + 3] = 0;
          break;
        }
        for (int32_t x = 0; x < w; ++x) {
          uint32_t v = U32(s + x * 4);
          d[x * 4] = blue.Get(v), d[x * 4 + 1] = green.Get(v), d[x * 4 + 2] = red.Get(v);
          d[x * 4 + 3] = alpha.Get(v);
        }
        break;
      case 16:
        for (int32_t x = 0; x < w; ++x) {
          uint32_t v = U16(s + x * 2);
          d[x * 3] = blue.Get(v), d[x * 3 + 1] = green.Get(v), d[x * 3 + 2] = red.Get(v);
        }
        break;
      default: {  // 1, 4 or 8 bits of palette index
        // The leftmost pixel sits in the highest bits. With 4 bits, x = 3 reads byte 1 with shift
        // 8 - 4 * 2 = 0, the low half.
        const unsigned bits = l.bitCount, perByte = 8 / bits, indexMask = (1u << bits) - 1;
        for (int32_t x = 0; x < w; ++x) {
          unsigned byte = s[x / perByte];
          unsigned shift = 8 - bits * (x % perByte + 1);
          PutPixel(d, x, bpp, l.palette[(byte >> shift) & indexMask]);
        }
      }
    }
  }
}

// RLE8 and RLE4: runs, absolute stretches and the escapes end-of-line, end-of-bitmap and delta. Runs past the end
// of a row are cut there; a delta or line past the top ends the picture; so do data that stop early.
void DecodeRle(const Layout& l, const uint8_t* rle, size_t size, TBitmap& out) {
  const int bpp = out.BytesPerPixel();
  const bool four = l.compression == kRle4;
  // Painted up front because the codes may skip pixels or stop early, and the rows were allocated
  // without a request to clear them.
  for (int32_t y = 0; y < out.Height(); ++y) {
    uint8_t* d = out.ScanLine(y);
    for (int32_t x = 0; x < out.Width(); ++x) PutPixel(d, x, bpp, l.palette[0]);
  }
  // The file's cursor, with y counted up from the bottom row. Deltas can carry x past the right
  // edge, so put checks it, while the loop condition checks y.
  int64_t x = 0, y = 0;
  auto put = [&](int64_t px, unsigned index) {
    if (px < l.width) PutPixel(out.ScanLine(static_cast<int32_t>(l.height - 1 - y)), px, bpp, l.palette[index]);
  };
  size_t pos = 0;
  while (pos + 2 <= size && y < l.height) {
    unsigned n = rle[pos], c = rle[pos + 1];
    pos += 2;
    if (n > 0) {
      // An RLE4 run alternates the two halves of c: n = 5 with c = 0x12 paints 1, 2, 1, 2, 1.
      for (unsigned i = 0; i < n && x < l.width; ++i, ++x) put(x, four ? (i & 1 ? c & 15 : c >> 4) : c);
      continue;
    }
    if (c == 0) {
      x = 0;
      ++y;
    } else if (c == 1) {
      break;
    } else if (c == 2) {
      if (pos + 2 > size) break;
      x += rle[pos];
      y += rle[pos + 1];
      pos += 2;
    } else {
      // Here c is 3 or more and counts pixels, so RLE4 needs half as many bytes, rounded up: 5
      // pixels take 3.
      size_t bytes = four ? (c + 1) / 2 : c;
      size_t avail = std::min(bytes, size - pos);
      for (unsigned i = 0; i < c; ++i, ++x) {
        size_t at = four ? i / 2 : i;
        if (at >= avail) break;
        unsigned b = rle[pos + at];
        put(x, four ? (i & 1 ? b & 15 : b >> 4) : b);
      }
      if (avail < bytes) break;
      // Absolute data are padded to an even length, so 3 bytes advance pos by 4. That may put pos
      // one past size, which ends the loop.
      pos += (bytes + 1) & ~size_t{1};
    }
  }
}

}  // namespace

size_t BmpReader::Decode(const uint8_t* data, size_t size, TBitmap& target, const std::shared_ptr<uint8_t[]>* block) {
  const Layout l = ParseHeaders(data, size);
  const uint8_t* pixels = data + l.pixelOffset;
  const size_t avail = size - l.pixelOffset;
  const uint64_t count = static_cast<uint64_t>(l.width) * static_cast<uint64_t>(l.height);
  const TPixelFormat format = l.bitCount == 32 ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
  // The bitmap's own rows, padding included: a picture the bitmap could not hold is not a valid file either.
  const uint64_t rowBytes = (static_cast<uint64_t>(l.width) * (format == TPixelFormat::pf32bit ? 4 : 3) + 3) & ~uint64_t{3};
  // The product cannot wrap, as width is below 2^31 and height at most 2^31. Passing this test
  // also makes both fit the int32_t casts below.
  if (rowBytes * static_cast<uint64_t>(l.height) > kMaxOutputBytes) Invalid();

  TBitmap picture;
  size_t end;
  if (l.compression == kRle8 || l.compression == kRle4) {
    // The header's size counts only if it is non-zero and fits the data; otherwise the codes may
    // use the rest of the file.
    size_t rleSize = l.sizeImage > 0 && l.sizeImage <= avail ? l.sizeImage : avail;
    if (count > kRlePixelsPerByte * rleSize + kRleFreePixels) Invalid();
    picture.Allocate(static_cast<int32_t>(l.width), static_cast<int32_t>(l.height), format, false);
    DecodeRle(l, pixels, rleSize, picture);
    end = l.pixelOffset + rleSize;
  } else {
    const uint64_t fileStride = ((static_cast<uint64_t>(l.width) * l.bitCount + 31) / 32) * 4;
    const uint64_t lastRow = (static_cast<uint64_t>(l.width) * l.bitCount + 7) / 8;
    // The last row counts without padding: 127 by 64 pixels at 24 bits need 384 * 63 + 381 = 24573
    // bytes.
    const uint64_t need = fileStride * static_cast<uint64_t>(l.height - 1) + lastRow;
    if (need > avail) Invalid();  // also rules out sizes the file cannot justify
    // Whole strides are used on this path, so here the last row's padding must be present too.
    // Bit-field files stay out because their channels or fourth byte may need work.
    const bool sameLayout = !l.topDown && fileStride == rowBytes &&
                            ((l.bitCount == 24) || (l.bitCount == 32 && l.compression == kRgb)) &&
                            fileStride * l.height <= avail;
    // The shared_ptr made here points at the pixels but shares ownership of the whole block, which
    // therefore lives as long as the picture uses it. Later drawing writes into that block.
    if (sameLayout && block) {
      // The file's rows are the bitmap's rows: the picture stays where it lies, in the block.
      picture.Adopt(static_cast<int32_t>(l.width), static_cast<int32_t>(l.height), format,
                    std::shared_ptr<uint8_t[]>(*block, const_cast<uint8_t*>(pixels)));
    } else {
      picture.Allocate(static_cast<int32_t>(l.width), static_cast<int32_t>(l.height), format, false);
      if (sameLayout)
        std::memcpy(picture.MutableBits(), pixels, fileStride * l.height);
      else
        DecodeRows(l, pixels, picture);
    }
    end = l.pixelOffset + static_cast<size_t>(std::min<uint64_t>(fileStride * l.height, avail));
  }
  // The transparency settings belong to the target, not the file, and would be lost when the
  // picture replaces it.
  picture.transparent_ = target.transparent_;
  picture.transparentMode_ = target.transparentMode_;
  picture.transparentColor_ = target.transparentColor_;
  target = std::move(picture);
  return end;
}

void BmpReader::Load(rtl::TStream& stream, TBitmap& target) {
  const int64_t start = stream.Position();
  // A position past the end counts as nothing left, which empties the target but keeps its format.
  const int64_t remaining = std::max<int64_t>(stream.Size() - start, 0);
  if (remaining == 0) {
    target.Allocate(0, 0, target.format_, false);
    return;
  }
  size_t used;
  // Streams over memory are decoded in place.
  if (auto* memory = dynamic_cast<rtl::TMemoryStream*>(&stream)) {
    // No block is passed, so the pixels are copied and the target does not depend on the stream's
    // memory.
    used = Decode(memory->Memory() + start, static_cast<size_t>(remaining), target);
  } else if (auto* view = dynamic_cast<rtl::TViewStream*>(&stream)) {
    used = Decode(view->Memory() + start, static_cast<size_t>(remaining), target);
  } else {
    std::vector<uint8_t> bytes;
    try {
      bytes.resize(static_cast<size_t>(remaining));
    } catch (const std::bad_alloc&) {
      throw rtl::EOutOfMemory();
    }
    stream.ReadBuffer(bytes.data(), remaining);
    used = Decode(bytes.data(), bytes.size(), target);
  }
  // Counted from start, since ReadBuffer has already moved the position. Data behind the picture
  // stay readable.
  stream.SetPosition(start + static_cast<int64_t>(used));
}

}  // namespace gfx
