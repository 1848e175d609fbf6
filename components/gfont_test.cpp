/*
 * Checks TGFont's setters, copying and published properties, and the height and scaling functions
 * beside it. A counting owner records the change notices, so the tests pin down how many a call
 * sends as well as the values it leaves. Several tests reuse one font from step to step, which
 * makes the order of their calls part of what is checked.
 */
#include "components/gfont.h"

#include <gtest/gtest.h>

namespace components {
namespace {

// Each test declares it before the font, so that it outlives the bare pointer the font keeps.
struct TCountingOwner : TFontOwner {
  int changes = 0;
  void FontChanged() override { ++changes; }
};

TEST(GFont, StartsAsTheSmallestPlainBlackKindAndTellsNobody) {
  TCountingOwner owner;
  TGFont font(&owner);
  EXPECT_EQ(font.FontType(), ftProp8);
  EXPECT_FALSE(font.Bold());
  EXPECT_EQ(font.CharSet(), 1);
  EXPECT_EQ(font.Color(), gfx::clBlack);
  EXPECT_EQ(font.Font().Name(), "Small Fonts");
  EXPECT_EQ(font.Font().Size(), 5);
  EXPECT_EQ(owner.changes, 0);
  EXPECT_EQ(font.Owner(), &owner);
}

TEST(GFont, OnlyTheMiddleProportionalKindsCanBeBold) {
  TCountingOwner owner;
  TGFont font(&owner);
  font.SetBold(true);  // ftProp8
  EXPECT_FALSE(font.Bold());
  EXPECT_EQ(owner.changes, 0);

  font.SetFontType(ftProp13);
  font.SetBold(true);
  EXPECT_TRUE(font.Bold());
  // Bold survives a move between two kinds that allow it.
  font.SetFontType(ftProp16);
  EXPECT_TRUE(font.Bold());
  EXPECT_TRUE(font.Font().Bold());
  // ftProp24 cannot be bold, so the flag falls within the change of kind, and one notice covers
  // both.
  font.SetFontType(ftProp24);
  EXPECT_FALSE(font.Bold());
  EXPECT_FALSE(font.Font().Bold());
  EXPECT_EQ(owner.changes, 4);  // three kinds and one bold; the refused bold told nobody
}

TEST(GFont, KindsTakeFaceAndSizeFromTheTableAndAutomaticKindsTheSixteenPointRows) {
  TGFont font;
  struct Case {
    TFontType kind;
    const char* face;
    int32_t size;
  } cases[] = {{ftProp13, "MS Sans Serif", 8},  {ftProp37, "MS Sans Serif", 24}, {ftPropAuto, "MS Sans Serif", 10},
               {ftFixed13, "Courier New", 10},  {ftFixedAuto, "Courier NEW", 12}, {ftProp10, "Small Fonts", 6}};
  // All the cases run on one font, and the last one leaves it at ftProp10, which the check after
  // the loop relies on.
  for (const Case& c : cases) {
    font.SetFontType(c.kind);
    EXPECT_EQ(font.Font().Name(), c.face) << int{c.kind};
    EXPECT_EQ(font.Font().Size(), c.size) << int{c.kind};
  }
  font.SetFontType(static_cast<TFontType>(20));  // beyond the table, as a stream may carry it
  EXPECT_EQ(font.FontType(), ftProp10);
}

TEST(GFont, CharacterSetZeroIsOneAndIsDrawnWithTheSubstitutes) {
  TGFont font;
  font.SetCharSet(0);
  EXPECT_EQ(font.CharSet(), 1);
  font.ApplyCharset();
  EXPECT_EQ(font.Font().Charset(), 204);
  font.SetCharSet(254);
  font.ApplyCharset();
  EXPECT_EQ(font.Font().Charset(), 1);
  // The platform font still holds 1, the substitute applied for 254, while the component font
  // already stores 238.
  font.SetCharSet(238);
  EXPECT_EQ(font.Font().Charset(), 1);  // the platform font takes it only through ApplyCharset
  font.ApplyCharset();
  EXPECT_EQ(font.Font().Charset(), 238);
}

TEST(GFont, CopyFromTellsNobodyAndAssignTellsTheOwnerOnce) {
  TGFont source;
  source.SetFontType(ftProp20);
  source.SetBold(true);
  source.SetCharSet(186);
  source.SetColor(gfx::clRed);
  TCountingOwner owner;
  TGFont font(&owner);
  font.CopyFrom(source);
  EXPECT_EQ(owner.changes, 0);
  EXPECT_EQ(font.FontType(), ftProp20);
  EXPECT_TRUE(font.Bold());
  EXPECT_EQ(font.CharSet(), 186);
  EXPECT_EQ(font.Color(), gfx::clRed);
  EXPECT_EQ(font.Font().Color(), gfx::clRed);
  EXPECT_EQ(font.Owner(), &owner);

  // A default font differs from the bold red one in kind, bold, character set and colour, yet the
  // owner must hear of it only once.
  TGFont other;
  font.Assign(&other);
  EXPECT_EQ(owner.changes, 1);
  EXPECT_EQ(font.FontType(), ftProp8);
  // Null is no TGFont, so Assign hands it to the base class, which throws.
  EXPECT_THROW(font.Assign(nullptr), rtl::EConvertError);
}

TEST(GFont, PublishesKindBoldCharacterSetAndColourWithTheirDefaults) {
  const classes::PropertyList& props = TGFont::StaticClass()->Properties();
  ASSERT_EQ(props.Count(), 4);
  EXPECT_EQ(props[0]->Name(), "FontType");
  EXPECT_EQ(props[0]->Default(), ftProp8);
  EXPECT_EQ(props[1]->Name(), "Bold");
  EXPECT_EQ(props[2]->Name(), "CharSet");
  EXPECT_EQ(props[2]->Default(), 1);
  EXPECT_EQ(props[3]->Name(), "Color");
  // Colour is published without a default, unlike the other three properties.
  EXPECT_FALSE(props[3]->HasDefault());
  TGFont font;
  font.SetFontType(ftProp16);
  // Reads the kind back through the published property, which shows that it is bound to the
  // getter.
  EXPECT_EQ(props[0]->GetOrdinal(&font), ftProp16);
}

TEST(FontHeights, LineAndScalingHeightsOfEachKind) {
  const int32_t line[] = {8, 10, 11, 13, 16, 20, 24, 29, 37, 0, 13, 16, 20, 0};
  // The two tables agree for ftProp8 to ftProp37. The automatic kinds have 0 as line height but 16
  // for scaling, and the fixed kinds scale as 16, 18 and 22 against lines of 13, 16 and 20.
  const int32_t scaling[] = {8, 10, 11, 13, 16, 20, 24, 29, 37, 16, 16, 18, 22, 16};
  for (uint8_t k = 0; k < kFontTypeCount; ++k) {
    EXPECT_EQ(FontLineHeight(k), line[k]) << int{k};
    EXPECT_EQ(FontScalingHeight(k), scaling[k]) << int{k};
  }
  EXPECT_EQ(FontLineHeight(14), 0);
  TGFont font;
  font.SetFontType(ftFixed20);
  EXPECT_EQ(font.LineHeight(), 20);
}

// Each row scales a kind by mul / div. Doubling ftFixed13 starts from its scaling height 16, not
// its line height 13, and passes 18 and 22 on the way to ftFixed20. Halving ftProp16 gives 8,
// below the 20 of the next kind, so the walk never starts.
TEST(ScaleFontType, FontsGrowWithinTheirFamilyOnly) {
  struct Case {
    TFontType kind;
    int32_t div, mul;
    TFontType expected;
  } cases[] = {
      {ftProp13, 1, 2, ftProp24},     // 26: 24 <= 26 < 29
      {ftProp37, 1, 5, ftProp37},     // the last kind
      {ftFixedAuto, 1, 2, ftFixedAuto},
      {ftPropAuto, 1, 2, ftPropAuto},
      {ftProp16, 2, 1, ftProp16},     // a factor below 1 keeps the kind
      {ftProp8, 4, 5, ftProp10},      // 10
      {ftProp8, 3, 4, ftProp11},      // 10.67 rounds to 11, short of ftProp13
      {ftFixed13, 1, 2, ftFixed20},   // 32, but the fixed family ends at ftFixed20
      {ftProp29, 1, 10, ftProp37},    // never into the automatic kind
      {ftProp13, 0, 2, ftProp13},     // no divisor: no target
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScaleFontType(c.kind, c.div, c.mul), c.expected) << int{c.kind} << " " << c.mul << "/" << c.div;
}

}  // namespace
}  // namespace components
