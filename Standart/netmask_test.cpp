/*
 * Checks select strings at three stages: parsed into masks, narrowed to sub-masks and item masks,
 * and applied while a sample collection is written to a stream. The first two stages compare masks
 * as lists of strings, so null, empty and excluding masks can be told apart. The last reads the
 * property names back from the structure part of the output, so it tests the effect of a mask
 * rather than its entries.
 */
#include "Standart/netmask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Standart/comprwerror.h"
#include "Standart/stream_test_support.h"
#include "platform/rtl/locale.h"

namespace streamtest {
namespace {

std::vector<std::string> Entries(const standart::tMask* mask) {
  std::vector<std::string> out;
  if (!mask) return {"<none>"};
  if (mask->Excluding) out.push_back("<excluding>");
  for (int i = 0; i < mask->Count(); ++i) out.emplace_back(mask->Get(i).View());
  return out;
}

using V = std::vector<std::string>;

TEST(Masks, SelectStringsBecomeSortedUpperCasedEntries) {
  EXPECT_EQ(Entries(standart::MaskOfSelect("*").get()), V{"<none>"});
  EXPECT_EQ(Entries(standart::MaskOfSelect("").get()), V{});
  EXPECT_EQ(Entries(standart::MaskOfSelect("top, left ,Left").get()), (V{"LEFT", "TOP"}));
  // Of the three commas only the middle one lies outside parentheses and braces, which leaves two
  // entries.
  EXPECT_EQ(Entries(standart::MaskOfSelect("Font.(Name, Size),{a,b}").get()), (V{"FONT.(NAME,SIZE)", "{A,B}"}));
  EXPECT_EQ(Entries(standart::MaskOfSelect("!A,B").get()), (V{"<excluding>", "!A", "B"}));
  EXPECT_EQ(Entries(standart::MaskOfSelect("!,A,B").get()), (V{"<excluding>", "!", "A", "B"}));
  // The text after the last comma is added even when it is empty, and the empty entry sorts first.
  EXPECT_EQ(Entries(standart::MaskOfSelect("A,").get()), (V{"", "A"}));
  // Only the exact text "*" gives null; with blanks around it the star is parsed into an ordinary
  // entry.
  EXPECT_EQ(Entries(standart::MaskOfSelect(" * ").get()), V{"*"});
  EXPECT_EQ(Entries(standart::MaskOfSelect("'a b' ,x").get()), (V{"A B", "X"}));
  EXPECT_THROW(standart::MaskOfSelect("'open"), rtl::EParserError);
}

TEST(Masks, SelectionSubMasksAndItemMasks) {
  auto mask = standart::MaskOfSelect("Left,Font.Name,Items.Top,{Text}");
  EXPECT_TRUE(standart::IsSelected(mask.get(), "LEFT"));
  EXPECT_TRUE(standart::IsSelected(mask.get(), "FONT"));
  // LEFT begins with LEF, but the next character is T and not a dot, so this is no hit.
  EXPECT_FALSE(standart::IsSelected(mask.get(), "LEF"));
  EXPECT_FALSE(standart::IsSelected(mask.get(), "TOP"));
  EXPECT_TRUE(standart::IsSelected(nullptr, "ANY"));
  EXPECT_EQ(Entries(standart::SubMask(mask.get(), "FONT").get()), V{"NAME"});
  EXPECT_EQ(Entries(standart::SubMask(mask.get(), "LEFT").get()), V{"<none>"});
  EXPECT_EQ(Entries(standart::ItemMask(mask.get()).get()), V{"TEXT"});  // the brace entry wins over ITEMS
  // The "!" is not the first token of the list, so Excluding stays false; the star is kept as an
  // entry here instead of giving a null mask.
  EXPECT_EQ(Entries(standart::ItemMask(standart::MaskOfSelect("Items.(*, !x)").get()).get()), (V{"!X", "*"}));
  // ParseSelect adds one empty entry for an empty list, whereas MaskOfSelect does not call it for
  // an empty text.
  EXPECT_EQ(Entries(standart::ItemMask(standart::MaskOfSelect("Items.()").get()).get()), V{""});
  EXPECT_EQ(Entries(standart::SubMask(standart::MaskOfSelect("Font.(*)").get(), "FONT").get()), V{"<none>"});
  auto excluding = standart::MaskOfSelect("!,Font.Name");
  EXPECT_FALSE(standart::IsSelected(excluding.get(), "FONT"));  // the whole property is left out
  EXPECT_TRUE(standart::IsSelected(excluding.get(), "LEFT"));

  // All three parse without error and fail only on derivation: nothing after the dot, no closing
  // parenthesis, no closing brace.
  for (const char* bad : {"Font.", "Font.(Name", "{Left"}) {
    auto m = standart::MaskOfSelect(bad);
    try {
      if (bad[0] == '{') {
        standart::ItemMask(m.get());
      } else {
        standart::SubMask(m.get(), "FONT");
      }
      ADD_FAILURE() << bad;
    } catch (const standart::eCompRWException& e) {
      EXPECT_EQ(e.Number(), 336);
      EXPECT_EQ(e.Message().View(), "Illegal select string " + rtl::UpperCase(bad).ToStd()) << bad;
    }
  }
}

// The item properties a select string writes for a collection of TSample items (an empty list: items written with
// no properties; "no items": none written).
class SelectTable : public ::testing::Test {
 protected:
  std::string WrittenItems(std::string_view select) {
    TSamples samples;
    samples.CreateItem(1, nullptr);
    Parts parts = WriteParts(&samples, select);
    const std::string head = Name("TSamples");
    std::string struc = parts.struc.substr(head.size());
    std::string own;
    size_t pos = 0;
    while (struc[pos] != 0) {
      // The cast keeps a length above 127 from turning negative where char is signed.
      own += struc.substr(pos + 1, static_cast<uint8_t>(struc[pos])) + " ";
      pos += 1 + static_cast<uint8_t>(struc[pos]);
    }
    // Steps over the zero byte that ended the collection's own names and the level byte after it.
    pos += 2;
    std::string items = own + "|";
    // Tells "no items" apart from items written without properties, which would otherwise both end
    // at the bar, as for "" and "{}".
    if (Hex(parts.data).find("02 01 01") == std::string::npos) return items + " no items";
    // The item schema up to its end marker of level 1; markers of nested collections are passed over.
    while (pos < struc.size()) {
      if (struc[pos] == 0) {
        if (struc[pos + 1] == 1) break;
        pos += 2;
        continue;
      }
      items += " " + struc.substr(pos + 1, static_cast<uint8_t>(struc[pos]));
      pos += 1 + static_cast<uint8_t>(struc[pos]);
    }
    return items;
  }
  Registered registered_;
};

TEST_F(SelectTable, WhatEachSelectStringWrites) {
  const std::string all =
      " Small Unsigned Big Letter Shade Flag Styles Ratio Price When Short Text Wide Value Color Font.Name Font.Size "
      "Lines OnChange";
  // In the table, "{!,Text,Font}" drops Text and both Font names, while "{!Text}" drops nothing:
  // its only entry is !TEXT, which matches no property name.
  const struct {
    const char* select;
    std::string written;
  } cases[] = {
      {"*", "Title |" + all},
      {"", "| no items"},
      {"Title,Text", "Title | no items"},
      {"{Small,Big}", "| Small Big"},
      {"Items.(Small,Big)", "| Small Big"},
      {"Items.Small,Items.Big", "| Small Big"},
      {"small,BIG", "| no items"},
      {"{small,BIG}", "| Small Big"},
      {"{!,Text,Font}", "|" + std::string(" Small Unsigned Big Letter Shade Flag Styles Ratio Price When Short Wide "
                                          "Value Color Lines OnChange")},
      {"{!Text}", "|" + all},
      {"{}", "|"},
      {" * ", "| no items"},
      {"{Font.Name}", "| Font.Name"},
      {"Items.(Font.(Size))", "| Font.Size"},
  };
  for (const auto& c : cases) EXPECT_EQ(WrittenItems(c.select), c.written) << c.select;

  try {
    WrittenItems("{Font.}");
    ADD_FAILURE();
  } catch (const standart::eCompRWException& e) {
    // Met while an item is written: reported as the collection's writing error.
    EXPECT_EQ(e.Message(), "Sort collection TSamples writing error: Illegal select string FONT.");
  }
}

}  // namespace
}  // namespace streamtest
