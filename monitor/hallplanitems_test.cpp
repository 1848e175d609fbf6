#include "monitor/hallplanitems.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Standart/comprw.h"
#include "Standart/netreader.h"
#include "Standart/netwriter.h"
#include "platform/classes/registry.h"

namespace monitor {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// The worked example of the format: one label, 127 bytes.
const std::string kWorkedExample =
    Bytes({0x61, 0, 0, 0, 0x0E}) + "THallPlanItems" + Bytes({0, 1, 4}) + "Left" + Bytes({3}) + "Top" + Bytes({0x0A}) +
    "ImageIndex" + Bytes({4}) + "Text" + Bytes({9}) + "TextAlign" + Bytes({9}) + "FontColor" + Bytes({8}) + "FontType" +
    Bytes({0x0A}) + "TouchRange" + Bytes({0x0C}) + "Synchronized" +
    Bytes({0, 1, 0x0E, 2, 5, 1, 2, 0x64, 3, 0xC8, 0, 2, 3, 6, 2, 'T', '1', 2, 1, 3, 0xFF, 0, 2, 2, 2, 0x0A, 9, 0});

class HallPlanItems : public ::testing::Test {
 protected:
  HallPlanItems() {
    standart::LoadCompRW();
    LoadHallPlanClasses();
  }
  ~HallPlanItems() override {
    UnloadHallPlanClasses();
    standart::UnloadCompRW();
  }
};

TEST_F(HallPlanItems, TheWorkedExampleIsWrittenByteForByte) {
  ASSERT_EQ(kWorkedExample.size(), 127u);
  THallPlanItems items;
  auto* item = static_cast<THallPlanItem*>(items.CreateItem(5, nullptr));
  item->Left = 100;
  item->Top = 200;
  item->ImageIndex = 3;
  item->Text = rtl::ShortStringOf<40>("T1");
  item->TextAlign = htaLeft;
  item->FontColor = 255;
  item->FontType = 2;
  item->TouchRange = 10;
  item->Synchronized = true;
  rtl::TMemoryStream stream;
  standart::WriteObject(&items, nullptr, stream, "*");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())),
            kWorkedExample);
}

TEST_F(HallPlanItems, TheWorkedExampleReadsIntoACollectionAndFromItsClassName) {
  THallPlanItems items;
  const std::string payload = kWorkedExample + "BM...";  // the picture follows in a hall plan payload
  rtl::TViewStream stream(payload);
  EXPECT_EQ(standart::ReadObject(&items, nullptr, stream), &items);
  EXPECT_EQ(stream.Position(), 127);
  ASSERT_EQ(items.Count(), 1);
  THallPlanItem* item = items.Items(0);
  EXPECT_EQ(item->GetId(), 5);
  EXPECT_EQ(item->Left, 100);
  EXPECT_EQ(item->Top, 200);
  EXPECT_EQ(item->ImageIndex, 3);
  EXPECT_EQ(item->Text.View(), "T1");
  EXPECT_EQ(item->TextAlign, htaLeft);
  EXPECT_EQ(item->FontColor, 255);
  EXPECT_EQ(item->FontType, 2);
  EXPECT_EQ(item->TouchRange, 10);
  EXPECT_TRUE(item->Synchronized);
  EXPECT_EQ(items.Items(1), nullptr);
  EXPECT_EQ(items.Items(-1), nullptr);

  THallPlanItems fromText;
  standart::ReadObjectFromText(&fromText, kWorkedExample);
  EXPECT_FALSE(fromText.Differs(&items));

  std::unique_ptr<classes::TPersistent> made(standart::ReadObjectFromText(nullptr, kWorkedExample));
  auto* byName = classes::As<THallPlanItems>(made.get());
  ASSERT_NE(byName, nullptr);
  EXPECT_FALSE(byName->Differs(&items));
}

TEST_F(HallPlanItems, LabelsKeepWhatTheirFieldsCanHold) {
  THallPlanItems items;
  auto* item = static_cast<THallPlanItem*>(items.CreateItem(1, nullptr));
  item->Text = rtl::ShortStringOf<40>(std::string(60, 'x'));  // cut to 40
  item->TextAlign = static_cast<THallItemTextAlign>(7);       // a value beyond the names travels as it is
  item->FontType = 200;
  item->FontColor = static_cast<int32_t>(0x80000005);
  rtl::TMemoryStream stream;
  standart::WriteObject(&items, nullptr, stream, "*");
  THallPlanItems back;
  stream.SetPosition(0);
  standart::ReadObject(&back, nullptr, stream);
  EXPECT_EQ(back.Items(0)->Text.View(), std::string(40, 'x'));
  EXPECT_EQ(static_cast<int>(back.Items(0)->TextAlign), 7);
  EXPECT_EQ(back.Items(0)->FontType, 200);
  EXPECT_EQ(back.Items(0)->FontColor, static_cast<int32_t>(0x80000005));
  EXPECT_EQ(items.TranslateName("$Imposible$"), "Table");
  EXPECT_EQ(items.TranslateName("Chair"), "Chair");
  EXPECT_EQ(classes::GetClass("THallPlanItems"), THallPlanItems::StaticClass());
}

}  // namespace
}  // namespace monitor
