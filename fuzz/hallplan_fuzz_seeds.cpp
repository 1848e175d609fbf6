// Writes the seed payloads of hallplan_fuzz into the folder given: well-formed hall plan payloads of a few shapes
// (the format's worked example, every placement and font kind, an empty collection, a paletted picture), from which
// the fuzzer mutates the length field, the collection and the picture.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Standart/netwriter.h"
#include "monitor/hallplanitems.h"
#include "platform/gfx/bitmap.h"

namespace {

struct Label {
  const char* text;
  int32_t left, top, range;
  uint8_t align, kind;
  int32_t color;
};

std::string Items(const std::vector<Label>& labels) {
  monitor::THallPlanItems items;
  int32_t id = 0;
  for (const Label& l : labels) {
    auto* item = static_cast<monitor::THallPlanItem*>(items.CreateItem(id += 5, nullptr));
    item->Text = rtl::ShortStringOf<40>(l.text);
    item->Left = l.left;
    item->Top = l.top;
    item->TouchRange = l.range;
    item->TextAlign = static_cast<monitor::THallItemTextAlign>(l.align);
    item->FontType = l.kind;
    item->FontColor = l.color;
    item->Synchronized = true;
  }
  rtl::TMemoryStream stream;
  standart::WriteObject(&items, nullptr, stream, "*");
  return {reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())};
}

std::string Bmp(int32_t width, int32_t height) {
  gfx::TBitmap picture(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) picture.SetPixel(x, y, gfx::RGB(x * 8, y * 8, 200));
  rtl::TMemoryStream stream;
  picture.SaveToStream(stream);
  return {reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())};
}

// A 4x2 picture of 8 bits per pixel with a two-colour palette, bottom-up, uncompressed.
std::string PalettedBmp() {
  std::string b = "BM";
  auto u32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i));
  };
  auto u16 = [&b](uint16_t v) {
    b += static_cast<char>(v);
    b += static_cast<char>(v >> 8);
  };
  u32(14 + 40 + 8 + 8), u32(0), u32(14 + 40 + 8);
  u32(40), u32(4), u32(2), u16(1), u16(8), u32(0), u32(8), u32(2835), u32(2835), u32(2), u32(0);
  u32(0x00FFFFFF), u32(0x00000080);
  b += std::string("\0\1\1\0\1\0\0\1", 8);
  return b;
}

std::string Payload(const std::string& items, const std::string& bmp) {
  return std::to_string(items.size()) + ";" + items + bmp + "!";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: hallplan_fuzz_seeds FOLDER\n", stderr);
    return 2;
  }
  const std::vector<std::string> seeds = {
      Payload(Items({{"T1", 100, 200, 10, 1, 2, 255}}), Bmp(24, 16)),
      Payload(Items({{"Center", 12, 8, 4, 0, 3, 0},
                     {"Left", 20, 10, 3, 1, 0, 0x00FF00},
                     {"Right", 2, 2, 1, 2, 10, 0xFF0000},
                     {"Top", 16, 16, 2, 3, 13, 0x808080},
                     {"Bottom and a label of forty characters!!", 8, 4, 0, 4, 9, 0x123456},
                     {"Seven", 8, 8, 8, 7, 200, -1}}),
              Bmp(32, 24)),
      Payload(Items({}), Bmp(3, 5)),
      Payload(Items({{"P", 2, 1, 1, 0, 4, 0}}), PalettedBmp()),
  };
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(i), std::ios::binary);
    out << seeds[i];
    if (!out) return 1;
  }
  return 0;
}
