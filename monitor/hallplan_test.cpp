/*
 * Checks the hall plan helpers from the pure functions outwards. The file name and the label
 * corner are compared with exact values; the label drawing is then judged by the pixels it leaves
 * on small pictures in memory, with LabelCorner giving the expected place of the ink. The file
 * tests write into a real temporary folder that their fixture makes and removes, read the results
 * back, and for failures check both the exception type and what is left on disk.
 */
#include "monitor/hallplan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <string>

#include "platform/gfx/gfx_testing.h"
#include "platform/gfx/jpeg.h"
#include "platform/rtl/exception.h"

namespace monitor {
namespace {

using gfx::testing::Filled;
using gfx::testing::InkBox;

// The last extension alone goes: "/tmp/bar.2024.ini" becomes "/tmp/bar.2024", and -3 is appended
// with its sign, which gives "bar.2024-3". With an empty configuration path the name is just the
// folder and the number.
TEST(HallPlanBaseName, JoinsFolderConfigNameAndNumber) {
  const struct {
    const char* folder;
    const char* config;
    int32_t number;
    const char* base;
  } cases[] = {
      {"D:\\pics\\", "C:\\cfg\\mon.ini", 7, "D:\\pics\\mon7"},
      {"D:\\pics\\", "C:\\cfg\\mon", 7, "D:\\pics\\mon7"},
      {"D:\\pics\\", "C:mon.ini", 7, "D:\\pics\\mon7"},
      {"pics/", "/srv/orbelin/bar.ini", 7, "pics/bar7"},
      {"/tmp/plans.d/", "/etc/orbelin/bar", 12, "/tmp/plans.d/bar12"},  // the folder's dot is no extension
      {"/tmp/", "bar.2024.ini", -3, "/tmp/bar.2024-3"},
      {"", "mon.ini", 0, "mon0"},
      {"/tmp/", "", 5, "/tmp/5"},
      {"/tmp/x", "mon.ini", 1, "/tmp/xmon1"},  // no separator is put in: the host gives it
      {"/tmp/", "/etc/mon.ini", INT32_MIN, "/tmp/mon-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(HallPlanBaseName(c.folder, c.config, c.number), c.base) << c.config;
}

TEST(LabelCorner, PlacesTheTextOutsideTheTouchSquare) {
  // A text 31 pixels wide and 13 high at (100, 50) with a touch range of 10.
  const struct {
    THallItemTextAlign align;
    gfx::TPoint corner;
  } cases[] = {
      {htaCenter, {84, 43}},
      {htaLeft, {59, 43}},
      {htaRight, {109, 43}},
      {htaTop, {84, 27}},
      {htaBottom, {84, 59}},
      {static_cast<THallItemTextAlign>(7), {84, 43}},
      {static_cast<THallItemTextAlign>(255), {84, 43}},
  };
  // The centred corner rounds down: 100 - 15.5 gives 84 and 50 - 6.5 gives 43. A side placement
  // then moves it by the touch range plus half the extent, also rounded down: left is 84 - 10 - 15
  // = 59, bottom is 43 + 10 + 6 = 59. The values 7 and 255 have no name and must give the centred
  // corner.
  for (const auto& c : cases) EXPECT_EQ(LabelCorner(100, 50, 10, c.align, {31, 13}), c.corner) << int(c.align);
  // Even sizes: left ends at the square's edge, right starts there.
  EXPECT_EQ(LabelCorner(100, 50, 10, htaLeft, {30, 12}), (gfx::TPoint{60, 44}));
  // Here nothing is lost to rounding: the centred corner is 85, and 85 + 10 + 15 = 110 is exactly
  // the right edge of the square.
  EXPECT_EQ(LabelCorner(100, 50, 10, htaRight, {30, 12}), (gfx::TPoint{110, 44}));
  EXPECT_EQ(LabelCorner(100, 50, 10, htaBottom, {30, 12}), (gfx::TPoint{85, 60}));
}

TEST(LabelCorner, ExtremeValuesStopAtTheEndsOfTheRange) {
  // The horizontal sum is about twice INT32_MAX and stops at the end of the range, while the
  // vertical one, INT32_MAX - 5, still fits and must stay exact.
  EXPECT_EQ(LabelCorner(INT32_MAX, INT32_MAX, INT32_MAX, htaRight, {1000, 10}), (gfx::TPoint{INT32_MAX, INT32_MAX - 5}));
  EXPECT_EQ(LabelCorner(INT32_MIN, INT32_MIN, INT32_MAX, htaTop, {10, 1000}), (gfx::TPoint{INT32_MIN, INT32_MIN}));
  // A negative range moves a left label to the right: -5 + 2147483648 - 5 is INT32_MAX - 9. The
  // result fits in 32 bits, but the negated range on its own does not, so the sum needs a wider
  // type.
  EXPECT_EQ(LabelCorner(0, 0, INT32_MIN, htaLeft, {10, 10}), (gfx::TPoint{INT32_MAX - 9, -5}));
}

TEST(HallPlanLabel, InkLiesInTheCellAtTheComputedCorner) {
  for (THallItemTextAlign align : {htaCenter, htaLeft, htaRight, htaTop, htaBottom}) {
    gfx::TBitmap picture = Filled(240, 160, gfx::clLime);
    gfx::TCanvas& canvas = picture.Canvas();
    canvas.Brush().Style = gfx::TBrushStyle::bsSolid;  // a white solid brush would blank the cell
    DrawHallPlanLabel(canvas, {"H88", 120, 80, 25, align, "MS Sans Serif", 14, gfx::clRed});
    EXPECT_TRUE(canvas.Font().Bold());
    // The drawing leaves its bold font in the canvas, so the extent measured here is that of the
    // drawn text. Measured with another font, the expected corner would be wrong.
    const gfx::TSize extent = canvas.TextExtent("H88");
    const gfx::TPoint corner = LabelCorner(120, 80, 25, align, extent);
    const gfx::TRect ink = InkBox(picture, gfx::clLime);
    // The ink may start up to 3 pixels inside the cell and end 3 pixels before its right edge or 1
    // beyond it, because glyphs do not fill their cells exactly.
    EXPECT_GE(ink.left, corner.x) << int(align);
    EXPECT_LE(ink.left, corner.x + 3) << int(align);
    EXPECT_LE(ink.right, corner.x + extent.cx + 1) << int(align);
    EXPECT_GE(ink.right, corner.x + extent.cx - 3) << int(align);
    EXPECT_GE(ink.top, corner.y) << int(align);
    EXPECT_LE(ink.bottom, corner.y + extent.cy) << int(align);
    EXPECT_GE(ink.Height(), extent.cy / 2) << int(align);
    // The strokes are the item's colour; the picture shows between the letters, and nothing fills the cell.
    int red = 0, background = 0, white = 0;
    for (int32_t y = corner.y; y < corner.y + extent.cy; ++y)
      for (int32_t x = corner.x; x < corner.x + extent.cx; ++x) {
        red += picture.Pixel(x, y) == gfx::clRed;
        background += picture.Pixel(x, y) == gfx::clLime;
        white += picture.Pixel(x, y) == gfx::clWhite;
      }
    EXPECT_GT(red, 20) << int(align);
    // At least a quarter of the cell must still show the lime picture; a filled cell would fail
    // here even if its colour were not white.
    EXPECT_GT(background, extent.cx * extent.cy / 4) << int(align);
    EXPECT_EQ(white, 0) << int(align);
  }
}

TEST(HallPlanLabel, LabelsFarOutsideThePictureDrawNothing) {
  gfx::TBitmap picture = Filled(50, 40, gfx::clWhite);
  for (int32_t range : {INT32_MAX, INT32_MIN}) {
    for (THallItemTextAlign align : {htaLeft, htaRight, htaTop, htaBottom}) {
      // On a picture of 50 by 40 pixels a 72 point text would hardly miss if a corner wrapped
      // round to a small value. Both signs of the range are tried, since a negative one throws the
      // label to the opposite side.
      DrawHallPlanLabel(picture.Canvas(), {"Table", 25, 20, range, align, "Courier New", 72, gfx::clBlack});
      DrawHallPlanLabel(picture.Canvas(), {"Table", INT32_MIN, INT32_MAX, range, align, "Small Fonts", 5, 0});
    }
  }
  // One check serves for the whole loop: the labels share the picture, so the ink of a single one
  // would remain visible.
  EXPECT_TRUE(InkBox(picture, gfx::clWhite).IsEmpty());
}

class HallPlanFiles : public ::testing::Test {
 protected:
  // A folder per test: ctest runs the tests of this fixture at the same time.
  void SetUp() override {
    dir_ = ::testing::TempDir() + "/orb_hallplan_files_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an interrupted earlier run may have left, so that a test never finds old output.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(HallPlanFiles, WritesTheBmpAndAJpegOfTheSamePicture) {
  gfx::TBitmap picture = gfx::testing::SmoothPicture(96, 64);
  const rtl::AnsiString base(dir_ + "/plan7");
  SaveHallPlanFiles(picture, base);
  SaveHallPlanFiles(picture, base);  // existing files are replaced
  gfx::TBitmap bmp;
  bmp.LoadFromFile(base + ".bmp");
  ASSERT_EQ(bmp.Width(), 96);
  // BMP keeps pixels exactly, so the sampled ones must be equal; the JPEG below loses detail at
  // its quality of 60 and is held to a tolerance of 24 per colour channel.
  for (int32_t y = 0; y < 64; y += 5)
    for (int32_t x = 0; x < 96; x += 5) ASSERT_EQ(bmp.Pixel(x, y), picture.Pixel(x, y));
  gfx::TJPEGImage jpeg;
  jpeg.LoadFromFile(base + ".jpg");
  ASSERT_EQ(jpeg.Width(), 96);
  ASSERT_EQ(jpeg.Height(), 64);
  for (int32_t y = 0; y < 64; y += 5)
    for (int32_t x = 0; x < 96; x += 5) {
      const gfx::TColor a = jpeg.Bitmap().Pixel(x, y), b = picture.Pixel(x, y);
      EXPECT_NEAR(gfx::GetRValue(a), gfx::GetRValue(b), 24);
      EXPECT_NEAR(gfx::GetGValue(a), gfx::GetGValue(b), 24);
      EXPECT_NEAR(gfx::GetBValue(a), gfx::GetBValue(b), 24);
    }
}

TEST_F(HallPlanFiles, ABmpWrittenBeforeAFailingJpegStays) {
  const rtl::AnsiString base(dir_ + "/plan8");
  std::filesystem::create_directory(dir_ + "/plan8.jpg");  // a folder where the JPEG file should go
  EXPECT_THROW(SaveHallPlanFiles(gfx::testing::SmoothPicture(16, 16), base), rtl::EFCreateError);
  // A complete 24-bit BMP: 54 header bytes and 16 rows of 48 bytes, which need no padding because
  // 48 is a multiple of 4. That makes 822 bytes.
  EXPECT_EQ(std::filesystem::file_size(dir_ + "/plan8.bmp"), 54u + 16u * 16u * 3u);
}

TEST_F(HallPlanFiles, AFailedJpegKeepsTheEarlierJpeg) {
  const rtl::AnsiString base(dir_ + "/plan9");
  SaveHallPlanFiles(gfx::testing::SmoothPicture(16, 16), base);
  const auto earlierJpeg = std::filesystem::file_size(dir_ + "/plan9.jpg");
  // The BMP is replaced before the encoder fails, so afterwards the two files under one name no
  // longer show the same picture.
  EXPECT_THROW(SaveHallPlanFiles(gfx::TBitmap(), base), rtl::EInvalidGraphic);  // libjpeg refuses an empty picture
  EXPECT_EQ(std::filesystem::file_size(dir_ + "/plan9.bmp"), 0u);               // an empty bitmap writes no bytes
  EXPECT_EQ(std::filesystem::file_size(dir_ + "/plan9.jpg"), earlierJpeg);
}

TEST_F(HallPlanFiles, AFolderThatDoesNotExistRaisesTheFileError) {
  // The missing folder is not created on the way; the error reaches the caller.
  EXPECT_THROW(SaveHallPlanFiles(gfx::testing::SmoothPicture(8, 8), rtl::AnsiString(dir_ + "/none/plan")),
               rtl::EFCreateError);
}

}  // namespace
}  // namespace monitor
