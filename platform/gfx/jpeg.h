// TJPEGImage: the platform's JPEG image object over libjpeg (on Windows over WIC, jpeg_win32.cpp: the quality is
// WIC's "ImageQuality", strips and threads are WIC's own matter, errors read "JPEG error #<HRESULT>", and a load
// takes the rest of the stream). It takes a bitmap's pixels, keeps a compression
// quality (default 90) and writes baseline colour JPEG files (YCbCr, 4:2:0, the standard Huffman tables and the
// quantisation tables libjpeg scales for the quality); it also loads JPEG files. Compression happens when saving,
// with the quality in force then; large pictures are compressed by several threads. libjpeg's errors become
// EInvalidGraphic "JPEG error #<libjpeg's message code>"; stream errors pass through unchanged.
// Loading refuses pictures the file cannot justify (more than 512 pixels per byte of file plus 4 Mi pixels).
// One thread at a time.
#pragma once

#include <cstdint>

#include "platform/gfx/bitmap.h"
#include "platform/rtl/ansistring.h"
#include "platform/rtl/stream.h"

namespace gfx {

class TJPEGImage {
 public:
  static constexpr int kDefaultQuality = 90;

  // Takes a copy of the bitmap's pixels (24 or 32 bits; the fourth byte is not encoded).
  void Assign(const TBitmap& bitmap) { pixels_ = bitmap; }
  // The pixels, as assigned or as decoded by the last load (24-bit).
  const TBitmap& Bitmap() const { return pixels_; }
  int32_t Width() const { return pixels_.Width(); }
  int32_t Height() const { return pixels_.Height(); }
  bool Empty() const { return pixels_.Empty(); }

  int CompressionQuality() const { return quality_; }
  // 1 to 100; values outside are brought inside.
  void SetCompressionQuality(int quality) { quality_ = quality < 1 ? 1 : quality > 100 ? 100 : quality; }

  // Threads that compress one picture: 0 (the default) one per processor the thread may run on, up to 8, for
  // pictures of 1 Mi pixels or more; 1 a single compressor. With several the file carries restart markers between horizontal strips.
  int EncodeThreads() const { return threads_; }
  void SetEncodeThreads(int threads) { threads_ = threads < 0 ? 0 : threads; }

  // Encodes the pixels as a baseline JPEG file. An empty image raises libjpeg's error for empty images.
  void SaveToStream(rtl::TStream& stream) const;
  // Replaces an existing file only once the new one is complete; a failed save leaves the old one (savefile.h).
  void SaveToFile(const rtl::AnsiString& path) const;
  // Decodes a JPEG file from the stream's position (grey files come out as grey colour pixels); the position ends
  // after the file's end marker. The image is unchanged when decoding fails.
  void LoadFromStream(rtl::TStream& stream);
  void LoadFromFile(const rtl::AnsiString& path);

 private:
  TBitmap pixels_;
  int quality_ = kDefaultQuality;
  int threads_ = 0;
};

}  // namespace gfx
