#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/gfx_testing.h"
#include "platform/rtl/exception.h"

namespace gfx {
namespace {

using testing::SuitePath;

struct SuiteCase {
  std::string file;      // relative to the suite, e.g. "g/pal1.bmp"
  std::string expected;  // reference PNG name, or "reject-or-survive"
};

std::vector<SuiteCase> ReadManifest() {
  std::vector<SuiteCase> cases;
  std::ifstream in(SuitePath("MANIFEST.tsv"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    cases.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return cases;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void LoadBytes(TBitmap& bitmap, const std::vector<uint8_t>& bytes) {
  rtl::TMemoryStream m;
  if (!bytes.empty()) m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  m.SetPosition(0);
  bitmap.LoadFromStream(m);
}

// The bytes as a block a bitmap may keep.
std::shared_ptr<uint8_t[]> Block(const std::vector<uint8_t>& bytes) {
  std::shared_ptr<uint8_t[]> block(new uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), block.get());
  return block;
}

// Either a clean refusal or a picture of sane size; sanitizer builds catch any stray read.
void ExpectRefusedOrSane(const std::vector<uint8_t>& bytes) {
  {
    TBitmap inPlace;
    try {
      inPlace.LoadFromBlock(Block(bytes), bytes.size());
    } catch (const rtl::EInvalidGraphic&) {
      EXPECT_TRUE(inPlace.Empty());
    }
  }
  TBitmap b;
  try {
    LoadBytes(b, bytes);
  } catch (const rtl::EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Bitmap image is not valid");
    EXPECT_TRUE(b.Empty());
    return;
  }
  if (!b.Empty()) {
    EXPECT_LE(static_cast<uint64_t>(b.Width()) * b.Height(), 256 * bytes.size() + (1u << 20));
    (void)b.Pixel(b.Width() - 1, b.Height() - 1);
  }
}

TEST(BmpSuiteData, IsPresent) { ASSERT_FALSE(ReadManifest().empty()) << "no manifest at " << SuitePath("MANIFEST.tsv"); }

class BmpSuite : public ::testing::TestWithParam<SuiteCase> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BmpSuite);

TEST_P(BmpSuite, DecodesOrRefuses) {
  const SuiteCase& c = GetParam();
  if (c.expected == "reject-or-survive") {
    ExpectRefusedOrSane(ReadBytes(SuitePath(c.file)));
    return;
  }
  TBitmap reference = testing::ReadPng(SuitePath("reference/" + c.expected));
  ASSERT_FALSE(reference.Empty()) << c.expected;
  TBitmap b;
  b.LoadFromFile(rtl::AnsiString(SuitePath(c.file)));
  ASSERT_EQ(b.Width(), reference.Width());
  ASSERT_EQ(b.Height(), reference.Height());
  // 16-bit channels carry 5 or 6 bits: allow half a step of rounding.
  const int tolerance = c.file.find("rgb16") != std::string::npos ? 4 : 0;
  int worst = 0;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) {
      TColor got = b.Pixel(x, y), want = reference.Pixel(x, y);
      for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(((got >> shift) & 255) - ((want >> shift) & 255)));
    }
  EXPECT_LE(worst, tolerance) << c.file;
  EXPECT_EQ(b.PixelFormat(), c.file.find("rgb32") != std::string::npos ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);

  // From a block the bitmap may keep, the same picture.
  const std::vector<uint8_t> bytes = ReadBytes(SuitePath(c.file));
  TBitmap inPlace;
  inPlace.LoadFromBlock(Block(bytes), bytes.size());
  ASSERT_EQ(inPlace.Width(), b.Width());
  ASSERT_EQ(inPlace.Height(), b.Height());
  EXPECT_EQ(inPlace.PixelFormat(), b.PixelFormat());
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) ASSERT_EQ(inPlace.Pixel(x, y), b.Pixel(x, y)) << c.file << " " << x << "," << y;
}

// A bottom-up file of the bitmap's own row layout is drawn on where it lies in the block; any other is copied out.
TEST(BmpReader, AFileOfTheBitmapsRowLayoutStaysInItsBlock) {
  for (const char* file : {"g/rgb24.bmp", "g/rgb32.bmp", "g/pal8.bmp", "g/pal8topdown.bmp", "g/rgb32bf.bmp"}) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> bytes = ReadBytes(SuitePath(file));
    ASSERT_FALSE(bytes.empty());
    std::shared_ptr<uint8_t[]> block = Block(bytes);
    const uint8_t* raw = block.get();
    const std::weak_ptr<uint8_t[]> kept = block;
    TBitmap b;
    b.LoadFromBlock(std::move(block), bytes.size());
    const bool inPlace = std::string(file) == "g/rgb24.bmp" || std::string(file) == "g/rgb32.bmp";
    EXPECT_EQ(!kept.expired(), inPlace);  // the bitmap keeps the block only to draw in it
    b.SetPixel(0, b.Height() - 1, clRed);  // the bottom row comes first in the file
    if (inPlace) {
      uint32_t offset;
      std::memcpy(&offset, raw + 10, 4);
      EXPECT_EQ(raw[offset + 2], 0xFF);
      EXPECT_EQ(raw[offset + 1], 0);
      EXPECT_EQ(raw[offset], 0);
    }
    EXPECT_EQ(b.Pixel(0, b.Height() - 1), clRed);
    TBitmap copy = b;  // a copy shares the pixels until one of them writes
    copy.SetPixel(1, 1, clBlue);
    EXPECT_NE(b.Pixel(1, 1), clBlue);
  }
  TBitmap none;
  none.LoadFromBlock(nullptr, 0);
  EXPECT_TRUE(none.Empty());
}

INSTANTIATE_TEST_SUITE_P(Manifest, BmpSuite, ::testing::ValuesIn(ReadManifest()),
                         [](const ::testing::TestParamInfo<SuiteCase>& info) {
                           std::string name = info.param.file;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(BmpWriter, WritesTwentyFourBitInfoHeaderFilesThatReadBackEqual) {
  for (const char* file : {"g/rgb24.bmp", "g/pal8w125.bmp", "g/rgb32bf.bmp"}) {
    TBitmap original;
    original.LoadFromFile(rtl::AnsiString(SuitePath(file)));
    rtl::TMemoryStream m;
    original.SaveToStream(m);
    const uint8_t* h = m.Memory();
    ASSERT_GE(m.Size(), 54);
    EXPECT_EQ(h[0], 'B');
    EXPECT_EQ(h[1], 'M');
    uint32_t headerSize, fileSize;
    uint16_t bitCount;
    std::memcpy(&fileSize, h + 2, 4);
    std::memcpy(&headerSize, h + 14, 4);
    std::memcpy(&bitCount, h + 28, 2);
    EXPECT_EQ(fileSize, m.Size());
    EXPECT_EQ(headerSize, 40u);
    EXPECT_EQ(bitCount, 24);
    m.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(m);
    ASSERT_EQ(back.Width(), original.Width());
    ASSERT_EQ(back.Height(), original.Height());
    for (int32_t y = 0; y < back.Height(); ++y)
      for (int32_t x = 0; x < back.Width(); ++x) ASSERT_EQ(back.Pixel(x, y), original.Pixel(x, y)) << file;
  }
}

TEST(BmpReader, StreamPositionEmptyStreamAndFailureLeaveSensibleState) {
  // A BMP followed by more data: the position ends right after the pixels.
  std::vector<uint8_t> bytes = ReadBytes(SuitePath("g/rgb24.bmp"));
  ASSERT_FALSE(bytes.empty());
  rtl::TMemoryStream m;
  m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  m.WriteBuffer("tail", 4);
  m.SetPosition(0);
  TBitmap b;
  b.LoadFromStream(m);
  EXPECT_EQ(m.Position(), static_cast<int64_t>(bytes.size()));

  // Nothing left to read: an empty bitmap; an empty bitmap saves as nothing.
  TBitmap keep(3, 3);
  LoadBytes(keep, {});
  EXPECT_TRUE(keep.Empty());
  rtl::TMemoryStream out;
  keep.SaveToStream(out);
  EXPECT_EQ(out.Size(), 0);

  // A refused file leaves the picture as it was.
  std::vector<uint8_t> bad = bytes;
  bad[0] = 'X';
  EXPECT_THROW(LoadBytes(b, bad), rtl::EInvalidGraphic);
  EXPECT_EQ(b.Width(), 127);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

TEST(BmpReader, HostileHeadersAreRefusedOrSurvived) {
  const std::vector<uint8_t> rgb = ReadBytes(SuitePath("g/rgb24.bmp"));
  const std::vector<uint8_t> rle = ReadBytes(SuitePath("g/pal8rle.bmp"));
  const std::vector<uint8_t> core = ReadBytes(SuitePath("g/pal8os2.bmp"));
  ASSERT_TRUE(!rgb.empty() && !rle.empty() && !core.empty());
  struct Patch {
    const std::vector<uint8_t>* base;
    size_t at;
    int size;
    uint32_t value;
  };
  const Patch patches[] = {
      {&rgb, 18, 4, 0x7FFFFFFF},  {&rgb, 22, 4, 0x7FFFFFFF}, {&rgb, 22, 4, 0x80000000}, {&rgb, 18, 4, 0},
      {&rgb, 10, 4, 0xFFFFFFF0},  {&rgb, 10, 4, 3},          {&rgb, 14, 4, 0xFFFFFFFF}, {&rgb, 28, 2, 0},
      {&rgb, 28, 2, 64},          {&rgb, 30, 4, 3},          {&rgb, 30, 4, 4},          {&rgb, 46, 4, 0xFFFFFFFF},
      {&rle, 18, 4, 0x7FFFFFFF},  {&rle, 22, 4, 0x7FFFFFFF}, {&rle, 34, 4, 0xFFFFFFFF}, {&rle, 34, 4, 1},
      {&rle, 46, 4, 300},         {&rle, 46, 4, 1},          {&rle, 10, 4, 60},         {&core, 18, 2, 0xFFFF},
      {&core, 20, 2, 0xFFFF},     {&core, 24, 2, 16},
  };
  for (const Patch& p : patches) {
    std::vector<uint8_t> b = *p.base;
    if (p.size == 4) Put32(b, p.at, p.value);
    else Put16(b, p.at, static_cast<uint16_t>(p.value));
    SCOPED_TRACE(::testing::Message() << "offset " << p.at << " value " << p.value);
    ExpectRefusedOrSane(b);
  }
  // Every cut of an RLE file and of a core-header file.
  for (const std::vector<uint8_t>* base : {&rle, &core})
    for (size_t n = 0; n < base->size(); n += 7)
      ExpectRefusedOrSane(std::vector<uint8_t>(base->begin(), base->begin() + n));
  // RLE codes that run off the picture: long runs, deltas past the edges, absolute runs past the data's end.
  std::vector<uint8_t> wild(rle.begin(), rle.begin() + 1062);
  for (uint8_t v : {0xFF, 0x00, 0x02, 0xFF, 0xFF, 0x00, 0x02, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x07, 0x00, 0xFE})
    wild.push_back(v);
  ExpectRefusedOrSane(wild);

  // One pixel wide and 600 million high, with RLE data enough for that many pixels: the bitmap's padded rows would
  // pass 2 GiB, and that is the reader's refusal, not a failed allocation.
  std::vector<uint8_t> tall(1062 + 2400000, 0);  // the headers and palette, then end-of-line codes
  std::copy_n(rle.begin(), 1062, tall.begin());
  Put32(tall, 18, 1);
  Put32(tall, 22, 600000000);
  Put32(tall, 34, 0);
  TBitmap b;
  EXPECT_THROW(LoadBytes(b, tall), rtl::EInvalidGraphic);
}

}  // namespace
}  // namespace gfx
