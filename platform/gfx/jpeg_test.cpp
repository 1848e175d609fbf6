/*
 * Checks TJPEGImage from outside, through the files it writes and the pictures it reads back. One
 * test parses the markers of a saved file and compares its quantisation tables with tables
 * computed here, then decodes the file and measures the error. The others cover saving and loading
 * by path, and the failures: empty images, damaged or oversized input, too tall pictures and a
 * stream that cannot be written.
 */
#include "platform/gfx/jpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "platform/gfx/gfx_testing.h"
#include "platform/rtl/exception.h"

namespace gfx {
namespace {

// What the file's markers say: the frame (baseline or progressive, components, the first one's sampling) and the
// quantisation tables, in natural order.
struct Decoded {
  bool baseline = false;
  bool progressive = false;
  int components = 0;
  int lumaSampling = 0;  // horizontal * 16 + vertical factor of the first component
  uint16_t luma[64] = {};
  uint16_t chroma[64] = {};
};

// The zigzag order in which a file lists a table's 64 entries: kZigzag[i] is the natural index of entry i.
constexpr int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                             41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                             30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Walks the marker segments, starting behind the two-byte start marker. A segment's length counts
// its own two bytes but not the marker, hence the step of 2 + length. The walk ends at the scan,
// where compressed data follows, or at a segment that runs past the end of the file.
Decoded ReadHeader(const rtl::TMemoryStream& m) {
  const uint8_t* p = m.Memory();
  const size_t size = static_cast<size_t>(const_cast<rtl::TMemoryStream&>(m).Size());
  Decoded d;
  for (size_t at = 2; at + 4 <= size && p[at] == 0xFF;) {
    const uint8_t marker = p[at + 1];
    const size_t length = size_t{p[at + 2]} << 8 | p[at + 3];
    const uint8_t* body = p + at + 4;
    if (marker == 0xDA || at + 2 + length > size) break;  // the scan begins
    if (marker == 0xC0 || marker == 0xC2) {
      d.baseline = marker == 0xC0;
      d.progressive = marker == 0xC2;
      // The frame's body holds precision (1 byte), height (2), width (2) and the component count
      // at 5; the first component's id is at 6 and its sampling factors at 7.
      d.components = body[5];
      d.lumaSampling = body[7];
    }
    // One segment may carry several tables of 65 bytes, an id byte and 64 entries: length 67 holds
    // one, length 132 two.
    for (size_t t = 0; marker == 0xDB && t + 65 <= length - 2; t += 65) {  // 8-bit tables
      // The low four bits are the table's number; 0 is taken as luma and any other as chroma.
      uint16_t* table = (body[t] & 15) == 0 ? d.luma : d.chroma;
      for (int i = 0; i < 64; ++i) table[kZigzag[i]] = body[t + 1 + i];
    }
    at += 2 + length;
  }
  return d;
}

// The IJG tables for a quality: the example tables of the JPEG standard (Annex K), in natural order, scaled as
// libjpeg's jpeg_set_quality scales them.
void ReferenceTables(int quality, uint16_t luma[64], uint16_t chroma[64]) {
  static constexpr uint16_t kLuma[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                         14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                         18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                         49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
  static constexpr uint16_t kChroma[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                           24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                           99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                           99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
  // Quality 60 gives scale 80, so the first luma entry becomes (16 * 80 + 50) / 100 = 13 and the
  // first chroma entry 14. Quality 100 gives scale 0, where the clamp lifts every entry to 1.
  // Quality must be at least 1, because it is a divisor.
  const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
  for (int i = 0; i < 64; ++i) {
    luma[i] = static_cast<uint16_t>(std::clamp((kLuma[i] * scale + 50) / 100, 1, 255));
    chroma[i] = static_cast<uint16_t>(std::clamp((kChroma[i] * scale + 50) / 100, 1, 255));
  }
}

TEST(Jpeg, QualitySixtyIsBaselineColourWithLibjpegsTablesAndSmallError) {
  for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    // Both sides are one pixel more than a multiple of 16 (161 = 10 * 16 + 1, 97 = 6 * 16 + 1), so
    // the blocks at the right and bottom edges are only partly filled.
    TBitmap picture = testing::SmoothPicture(161, 97, format);
    TJPEGImage jpeg;
    EXPECT_EQ(jpeg.CompressionQuality(), 90);
    jpeg.Assign(picture);
    jpeg.SetCompressionQuality(60);
    rtl::TMemoryStream m;
    jpeg.SaveToStream(m);

    Decoded d = ReadHeader(m);
    EXPECT_TRUE(d.baseline);
    EXPECT_FALSE(d.progressive);
    EXPECT_EQ(d.components, 3);
    EXPECT_EQ(d.lumaSampling, 0x22) << "4:2:0";
    uint16_t luma[64], chroma[64];
    ReferenceTables(60, luma, chroma);
    if (testing::RunningUnderWine()) {
      // Wine's JPEG encoder writes its quality-75 tables whatever ImageQuality says; Windows' honours it.
      std::cout << "Not checked under Wine: the quantisation tables of quality 60 (Wine's JPEG encoder ignores ImageQuality)\n";
    } else {
      EXPECT_EQ(0, std::memcmp(d.luma, luma, sizeof luma));
      EXPECT_EQ(0, std::memcmp(d.chroma, chroma, sizeof chroma));
    }

    TJPEGImage back;
    // Saving leaves the position at the end, and loading starts from the current position.
    m.SetPosition(0);
    back.LoadFromStream(m);
    EXPECT_EQ(m.Position(), m.Size());
    ASSERT_EQ(back.Width(), 161);
    ASSERT_EQ(back.Height(), 97);
    double total = 0;
    for (int32_t y = 0; y < 97; ++y)
      for (int32_t x = 0; x < 161; ++x) {
        TColor a = picture.Pixel(x, y), b = back.Bitmap().Pixel(x, y);
        // Takes the three colour channels out of the packed colour one at a time; the fourth byte
        // is left out.
        for (int s : {0, 8, 16}) total += std::abs(((a >> s) & 255) - ((b >> s) & 255));
      }
    // The mean over 161 * 97 * 3 = 46,851 channel values has to stay below 3 levels of 255.
    EXPECT_LT(total / (161 * 97 * 3), 3.0);
  }
}

TEST(Jpeg, FilesRoundTripThroughTheFileSystem) {
  std::string path = testing::ScratchPath("jpeg_file.jpg");
  TJPEGImage jpeg;
  jpeg.Assign(testing::SmoothPicture(20, 10));
  jpeg.SaveToFile(rtl::AnsiString(path));
  TJPEGImage back;
  back.LoadFromFile(rtl::AnsiString(path));
  std::remove(path.c_str());
  EXPECT_EQ(back.Width(), 20);
  EXPECT_EQ(back.Height(), 10);
}

// The same image object goes through the failing loads, so its width afterwards shows whether a
// failure touched it.
TEST(Jpeg, LibjpegErrorsAndStreamErrorsBecomeExceptions) {
  TJPEGImage jpeg;
  rtl::TMemoryStream m;
  try {
    jpeg.SaveToStream(m);  // nothing to encode
    FAIL();
  } catch (const rtl::EInvalidGraphic& e) {
    // Only the prefix is compared, since the number behind it differs between libjpeg and WIC.
    EXPECT_EQ(e.Message().View().substr(0, 12), "JPEG error #");
  }

  rtl::TMemoryStream garbage;
  garbage.WriteBuffer("not a jpeg at all", 17);
  garbage.SetPosition(0);
  EXPECT_THROW(jpeg.LoadFromStream(garbage), rtl::EInvalidGraphic);
  rtl::TMemoryStream empty;
  EXPECT_THROW(jpeg.LoadFromStream(empty), rtl::EInvalidGraphic);

  // A valid file claiming 60000 x 60000 pixels, and every cut of a valid file.
  jpeg.Assign(testing::SmoothPicture(40, 24));
  rtl::TMemoryStream good;
  jpeg.SaveToStream(good);
  std::vector<uint8_t> bytes(good.Memory(), good.Memory() + good.Size());
  for (size_t i = 0; i + 8 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      // In the frame segment, height lies 5 bytes and width 7 bytes after the marker's first byte,
      // high byte first; 0xEA60 is 60000. The loop's bound keeps i + 8 inside the file.
      bytes[i + 5] = 0xEA, bytes[i + 6] = 0x60, bytes[i + 7] = 0xEA, bytes[i + 8] = 0x60;
      break;
    }
  rtl::TMemoryStream huge;
  huge.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  huge.SetPosition(0);
  // 60000 * 60000 pixels at three bytes are 10.8 billion bytes, over kMaxPictureBytes, so the
  // libjpeg loader refuses in the header step without allocating the bitmap.
  EXPECT_THROW(jpeg.LoadFromStream(huge), rtl::EInvalidGraphic);
  EXPECT_EQ(jpeg.Width(), 40);  // unchanged by a failed load
  // Tries the lengths 0, 13, 26 and so on. A cut may decode to a picture of the full width or
  // raise EInvalidGraphic; any other exception fails the test.
  for (int64_t n = 0; n < good.Size(); n += 13) {
    rtl::TMemoryStream cut;
    cut.WriteBuffer(good.Memory(), n);
    cut.SetPosition(0);
    try {
      TJPEGImage partial;
      partial.LoadFromStream(cut);
      EXPECT_EQ(partial.Width(), 40);
    } catch (const rtl::EInvalidGraphic&) {
    }
  }

  // Heights past libjpeg's limit are refused however many threads compress.
  for (int threads : {1, 2}) {
    TJPEGImage tall;
    // 65520 still fits the format's 16-bit height but exceeds libjpeg's limit of 65500. Cut into
    // two strips, each part alone would be within the limit, so the refusal has to consider the
    // whole height.
    tall.Assign(TBitmap(8, 65520));
    tall.SetEncodeThreads(threads);
    rtl::TMemoryStream out;
    EXPECT_THROW(tall.SaveToStream(out), rtl::EInvalidGraphic) << threads << " threads";
  }

  std::string path = testing::ScratchPath("jpeg_readonly.jpg");
  { rtl::TFileStream create(rtl::AnsiString(path), rtl::TFileStream::fmCreate); }
  rtl::TFileStream readOnly(rtl::AnsiString(path), rtl::TFileStream::fmOpenRead);
  // The image still holds the 40 x 24 picture, so there is something to encode and the failure
  // comes from the stream. It must arrive as EWriteError, not turned into EInvalidGraphic.
  EXPECT_THROW(jpeg.SaveToStream(readOnly), rtl::EWriteError);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace gfx
