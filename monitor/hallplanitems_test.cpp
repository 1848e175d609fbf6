/*
 * Sends label collections through the object stream and back. A fixed example of 127 bytes pins
 * the format in both directions, so a writer and a reader that changed together would still be
 * caught. Further tests cover values at the limits of their fields, later items that need other
 * value forms than the first, and bytes altered by hand to reach the reader's general path and its
 * error message.
 */
#include "monitor/hallplanitems.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Standart/comprw.h"
#include "Standart/netreader.h"
#include "Standart/netwriter.h"
#include "monitor/hallplanitems_testing.h"
#include "platform/classes/registry.h"

namespace monitor {
namespace {

// The worked example of the format: one label, 127 bytes.
const std::string kWorkedExample = monitor::testing::HallPlanWorkedExample();

// The stream support is loaded before the hall plan classes and unloaded after them. Registration
// lasts for one test only, and reading a collection from its class name depends on it.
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
  // Guards the example itself first, so that a slip in its bytes is not mistaken for a fault of
  // the writer.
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
  // Given an instance, the reader fills it and returns that same pointer, so there is nothing new
  // to free.
  EXPECT_EQ(standart::ReadObject(&items, nullptr, stream), &items);
  // The reader must stop right behind the collection and leave the picture's bytes unread.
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

  // Without an instance the reader makes one of the class named in the stream, and the caller owns
  // it; hence the unique_ptr.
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
  // The top bit is set, so the colour is a negative int32_t; it must come back with all its bits.
  item->FontColor = static_cast<int32_t>(0x80000005);
  rtl::TMemoryStream stream;
  standart::WriteObject(&items, nullptr, stream, "*");
  THallPlanItems back;
  // Writing left the position at the end, so the stream has to be rewound before reading.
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

TEST_F(HallPlanItems, LaterItemsFollowTheFirstOnesSchemaInPlace) {
  THallPlanItems items;
  for (int id = 1; id <= 4; ++id) {
    auto* item = static_cast<THallPlanItem*>(items.CreateItem(id, nullptr));
    // The first item has small numbers, while -70000 and 40000 lie outside the signed 16-bit
    // range. Later items thus need wider forms than the first one used, and a reader that assumed
    // equal sizes would lose its place.
    item->Left = id == 2 ? -70000 : id * 100;
    item->Top = id == 3 ? 40000 : -id;
    // The texts are 10, 20, 30 and 40 characters long; the last fills the field exactly.
    item->Text = rtl::ShortStringOf<40>(std::string(static_cast<size_t>(id * 10), static_cast<char>('a' + id)));
    item->TextAlign = static_cast<THallItemTextAlign>(id == 4 ? 9 : id);
    item->FontColor = id == 1 ? static_cast<int32_t>(0x8000000F) : 0x00FF00;
    // Gives 60, 120, 180 and 240, so the last two are beyond a signed byte and must not come back
    // negative.
    item->FontType = static_cast<uint8_t>(id * 60);
    item->Synchronized = id % 2 == 0;
  }
  rtl::TMemoryStream stream;
  standart::WriteObject(&items, nullptr, stream, "*");
  const std::string bytes(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
  THallPlanItems back;
  standart::ReadObjectFromText(&back, bytes);
  ASSERT_EQ(back.Count(), 4);
  EXPECT_FALSE(back.Differs(&items));
  EXPECT_EQ(back.Items(1)->Left, -70000);
  EXPECT_EQ(back.Items(2)->Top, 40000);
  EXPECT_EQ(static_cast<int>(back.Items(3)->TextAlign), 9);
  EXPECT_EQ(back.Items(3)->FontType, 240);
  EXPECT_TRUE(back.Items(3)->Synchronized);
  EXPECT_FALSE(back.Items(2)->Synchronized);

  // A later item with a value of another form: the general path takes it (an enumeration by name), or fails with
  // the property's name.
  const size_t synchronized = bytes.rfind('\x09');  // the last item's Synchronized
  // Together with the search from the back this confirms the spot: Synchronized is published last
  // and is true for item 4, so just the closing zero may follow its byte.
  ASSERT_EQ(bytes.back(), '\0');
  // One byte is swapped for six that give the value by its name, "True"; the bytes before and
  // after stay as they were.
  std::string named = bytes.substr(0, synchronized) + std::string("\x07\x04True") + bytes.substr(synchronized + 1);
  THallPlanItems byName;
  standart::ReadObjectFromText(&byName, named);
  EXPECT_TRUE(byName.Items(3)->Synchronized);
  // A text where a Boolean belongs: the reading must fail, and the message must name both the
  // property and the class.
  std::string wrong = bytes.substr(0, synchronized) + std::string("\x06\x01x") + bytes.substr(synchronized + 1);
  THallPlanItems failing;
  try {
    standart::ReadObjectFromText(&failing, wrong);
    ADD_FAILURE();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Error reading property \"Synchronized\" of THallPlanItem: \"Invalid property value\"");
  }
}

}  // namespace
}  // namespace monitor
