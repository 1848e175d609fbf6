// The libjpeg encoder of the Linux build: strips compressed side by side.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "platform/gfx/gfx_testing.h"
#include "platform/gfx/jpeg.h"

namespace gfx {
namespace {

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

}  // namespace
}  // namespace gfx
