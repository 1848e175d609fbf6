/*
 * Tests PNG saving by writing pictures to a scratch file and comparing every pixel read back, and
 * by provoking one failure in the encoder and one in the stream.
 */
#include "platform/gfx/png.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/gfx/gfx_testing.h"
#include "platform/rtl/exception.h"

namespace gfx {
namespace {

TEST(Png, SavedPicturesReadBackThroughLibpng) {
  // Only the 32-bit format takes the step that drops a fourth byte, so both formats are compared.
  for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    TBitmap picture = testing::SmoothPicture(33, 17, format);
    std::string path = testing::ScratchPath("png_roundtrip.png");
    SavePngFile(picture, rtl::AnsiString(path));
    TBitmap back = testing::ReadPng(path);
    std::remove(path.c_str());
    ASSERT_EQ(back.Width(), 33);
    ASSERT_EQ(back.Height(), 17);
    for (int32_t y = 0; y < 17; ++y)
      for (int32_t x = 0; x < 33; ++x) ASSERT_EQ(back.Pixel(x, y), picture.Pixel(x, y));
  }
}

TEST(Png, FailuresBecomeExceptions) {
  rtl::TMemoryStream m;
  EXPECT_THROW(SavePng(TBitmap(), m), rtl::EInvalidGraphic);
  std::string path = testing::ScratchPath("png_readonly.png");
  { rtl::TFileStream create(rtl::AnsiString(path), rtl::TFileStream::fmCreate); }
  // A stream opened for reading refuses the write; expecting EWriteError here proves that the
  // stream's exception arrives unchanged and not as EInvalidGraphic.
  rtl::TFileStream readOnly(rtl::AnsiString(path), rtl::TFileStream::fmOpenRead);
  EXPECT_THROW(SavePng(testing::SmoothPicture(4, 4), readOnly), rtl::EWriteError);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace gfx
