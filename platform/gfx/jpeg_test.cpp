#include "platform/gfx/jpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "platform/gfx/gfx_testing.h"
#include "platform/rtl/exception.h"

namespace gfx {
namespace {

struct Decoded {
  bool progressive = false;
  int components = 0;
  J_COLOR_SPACE space = JCS_UNKNOWN;
  uint16_t luma[64] = {};
  uint16_t chroma[64] = {};
};

// Reads the header of a JPEG file in memory straight through libjpeg (errors fail the test via exit-free jumps
// are not needed here: the files are ours and valid).
Decoded ReadHeader(const rtl::TMemoryStream& m) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, m.Memory(), static_cast<unsigned long>(const_cast<rtl::TMemoryStream&>(m).Size()));
  jpeg_read_header(&info, TRUE);
  Decoded d;
  d.progressive = info.progressive_mode;
  d.components = info.num_components;
  d.space = info.jpeg_color_space;
  for (int i = 0; i < 64; ++i) {
    d.luma[i] = info.quant_tbl_ptrs[0]->quantval[i];
    d.chroma[i] = info.quant_tbl_ptrs[1]->quantval[i];
  }
  jpeg_destroy_decompress(&info);
  return d;
}

// The tables libjpeg itself makes for a quality.
void ReferenceTables(int quality, uint16_t luma[64], uint16_t chroma[64]) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  info.in_color_space = JCS_RGB;
  info.input_components = 3;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  for (int i = 0; i < 64; ++i) {
    luma[i] = info.quant_tbl_ptrs[0]->quantval[i];
    chroma[i] = info.quant_tbl_ptrs[1]->quantval[i];
  }
  jpeg_destroy_compress(&info);
}

TEST(Jpeg, QualitySixtyIsBaselineColourWithLibjpegsTablesAndSmallError) {
  for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    TBitmap picture = testing::SmoothPicture(161, 97, format);
    TJPEGImage jpeg;
    EXPECT_EQ(jpeg.CompressionQuality(), 90);
    jpeg.Assign(picture);
    jpeg.SetCompressionQuality(60);
    rtl::TMemoryStream m;
    jpeg.SaveToStream(m);

    Decoded d = ReadHeader(m);
    EXPECT_FALSE(d.progressive);
    EXPECT_EQ(d.components, 3);
    EXPECT_EQ(d.space, JCS_YCbCr);
    uint16_t luma[64], chroma[64];
    ReferenceTables(60, luma, chroma);
    EXPECT_EQ(0, std::memcmp(d.luma, luma, sizeof luma));
    EXPECT_EQ(0, std::memcmp(d.chroma, chroma, sizeof chroma));

    TJPEGImage back;
    m.SetPosition(0);
    back.LoadFromStream(m);
    EXPECT_EQ(m.Position(), m.Size());
    ASSERT_EQ(back.Width(), 161);
    ASSERT_EQ(back.Height(), 97);
    double total = 0;
    for (int32_t y = 0; y < 97; ++y)
      for (int32_t x = 0; x < 161; ++x) {
        TColor a = picture.Pixel(x, y), b = back.Bitmap().Pixel(x, y);
        for (int s : {0, 8, 16}) total += std::abs(((a >> s) & 255) - ((b >> s) & 255));
      }
    EXPECT_LT(total / (161 * 97 * 3), 3.0);
  }
}

// Strips compressed side by side join into the very file one libjpeg compressor writes with a restart interval of
// one strip.
TEST(Jpeg, StripsCompressedSideBySideEqualOneCompressorWithRestarts) {
  for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    TBitmap picture = testing::SmoothPicture(200, 100, format);
    TJPEGImage jpeg;
    jpeg.Assign(picture);
    jpeg.SetCompressionQuality(60);
    jpeg.SetEncodeThreads(3);  // 7 MCU rows: strips of 3, 3 and 1
    rtl::TMemoryStream ours;
    jpeg.SaveToStream(ours);

    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = 200;
    info.image_height = 100;
    info.input_components = format == TPixelFormat::pf32bit ? 4 : 3;
    info.in_color_space = format == TPixelFormat::pf32bit ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 60, TRUE);
    info.restart_interval = 3 * 13;  // three MCU rows of 13 MCUs
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(picture.ScanLine(static_cast<int32_t>(info.next_scanline)));
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    ASSERT_EQ(static_cast<int64_t>(size), ours.Size());
    EXPECT_EQ(0, std::memcmp(out, ours.Memory(), size));
    std::free(out);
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

TEST(Jpeg, LibjpegErrorsAndStreamErrorsBecomeExceptions) {
  TJPEGImage jpeg;
  rtl::TMemoryStream m;
  try {
    jpeg.SaveToStream(m);  // nothing to encode
    FAIL();
  } catch (const rtl::EInvalidGraphic& e) {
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
      bytes[i + 5] = 0xEA, bytes[i + 6] = 0x60, bytes[i + 7] = 0xEA, bytes[i + 8] = 0x60;
      break;
    }
  rtl::TMemoryStream huge;
  huge.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  huge.SetPosition(0);
  EXPECT_THROW(jpeg.LoadFromStream(huge), rtl::EInvalidGraphic);
  EXPECT_EQ(jpeg.Width(), 40);  // unchanged by a failed load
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
    tall.Assign(TBitmap(8, 65520));
    tall.SetEncodeThreads(threads);
    rtl::TMemoryStream out;
    EXPECT_THROW(tall.SaveToStream(out), rtl::EInvalidGraphic) << threads << " threads";
  }

  std::string path = testing::ScratchPath("jpeg_readonly.jpg");
  { rtl::TFileStream create(rtl::AnsiString(path), rtl::TFileStream::fmCreate); }
  rtl::TFileStream readOnly(rtl::AnsiString(path), rtl::TFileStream::fmOpenRead);
  EXPECT_THROW(jpeg.SaveToStream(readOnly), rtl::EWriteError);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace gfx
