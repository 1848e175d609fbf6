/*
 * Checks that a picture's binary property survives a write and a read, that damaged data leaves
 * the picture alone, and that a font reports its published names, size and changes. Record,
 * installed as the property declarer, appends to the log behind declaredLog, so a test sets that
 * pointer before installing it.
 */
#include "platform/ui/graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

struct Declared {
  std::string name;
  TStreamProc read, write;
  bool hasData = false;
};
std::vector<Declared>* declaredLog = nullptr;
void Record(classes::TFiler*, std::string_view name, const TStreamProc& read, const TStreamProc& write, bool has) {
  declaredLog->push_back({std::string(name), read, write, has});
}

class Counter : public classes::TObject {
 public:
  int changes = 0;
  void Changed(classes::TObject*) { ++changes; }
};

TEST(PersistentBitmap, DeclaresItsDataAsABinaryPropertyThatRoundTrips) {
  std::vector<Declared> log;
  declaredLog = &log;
  SetBinaryPropertyDeclarer(&Record);
  TBitmap picture;
  picture.DeclareProperties(nullptr);  // no stream: nothing declared
  EXPECT_TRUE(log.empty());
  alignas(8) char filer[8];
  auto* someFiler = reinterpret_cast<classes::TFiler*>(filer);
  picture.DeclareProperties(someFiler);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].name, "Data");
  EXPECT_FALSE(log[0].hasData);

  gfx::TBitmap image(3, 2);
  image.SetPixel(2, 1, gfx::clRed);
  picture.SetImage(image);
  log.clear();
  picture.DeclareProperties(someFiler);
  ASSERT_TRUE(log[0].hasData);
  rtl::TMemoryStream data;
  log[0].write(data);
  // The stream opens with the length of what follows it, low byte first.
  EXPECT_EQ(data.Memory()[0] | data.Memory()[1] << 8, data.Size() - 4);

  TBitmap copy;
  Counter counter;
  copy.OnChange = classes::TNotifyEvent::Bind<&Counter::Changed>(&counter);
  data.SetPosition(0);
  copy.ReadData(data);
  EXPECT_EQ(copy.Width(), 3);
  EXPECT_EQ(copy.Image().Pixel(2, 1), gfx::clRed);
  EXPECT_EQ(counter.changes, 1);
  // Record writes through a pointer to the local log, so it is uninstalled before the log goes
  // away.
  SetBinaryPropertyDeclarer(nullptr);
}

TEST(PersistentBitmap, BadDataIsRefusedAndLeavesThePicture) {
  TBitmap picture;
  picture.SetImage(gfx::TBitmap(2, 2));
  struct Case {
    std::vector<uint8_t> bytes;
  };
  // In turn: too short for the four-byte length, a length far beyond the two bytes present, a
  // length of all one bits, and a matching length of 4 over a bitmap cut off after its signature.
  for (const Case& c : {Case{{1, 2}}, Case{{0xFF, 0xFF, 0xFF, 0x7F, 'B', 'M'}}, Case{{0xFF, 0xFF, 0xFF, 0xFF}},
                        Case{{4, 0, 0, 0, 'B', 'M', 0, 0}}}) {
    rtl::TMemoryStream s;
    s.WriteBuffer(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    s.SetPosition(0);
    EXPECT_ANY_THROW(picture.ReadData(s));
    EXPECT_EQ(picture.Width(), 2);
  }
  // A length of zero is valid and stands for no image, so it clears the picture.
  rtl::TMemoryStream empty;
  uint8_t zero[4] = {};
  empty.WriteBuffer(zero, 4);
  empty.SetPosition(0);
  picture.ReadData(empty);
  EXPECT_TRUE(picture.Empty());
}

TEST(PersistentFont, PublishesItsDescriptionAndTellsChanges) {
  std::vector<std::string> names;
  for (const classes::PropInfo* p : TFont::StaticClass()->Properties()) names.emplace_back(p->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Charset", "Color", "Height", "Name", "Size", "Style"}));
  TFont font;
  Counter counter;
  font.OnChange = classes::TNotifyEvent::Bind<&Counter::Changed>(&counter);
  font.SetStyle({fsBold});
  EXPECT_TRUE(font.Description().Bold());
  font.SetSize(12);
  // At 96 pixels per inch, 12 points are 12 * 96 / 72 = 16 pixels.
  EXPECT_EQ(font.Height(), -16);
  TFont other;
  other.Assign(&font);
  EXPECT_EQ(other.Style(), TFontStyles{fsBold});
  EXPECT_EQ(other.Size(), 12);
  // SetStyle and SetSize count once each; being the source of Assign does not count.
  EXPECT_EQ(counter.changes, 2);
  EXPECT_THROW(other.Assign(nullptr), rtl::EConvertError);
}

}  // namespace
}  // namespace ui
