/*
 * Spot-checks rows of the font table through their kinds, so that a shifted row shows up as a
 * wrong face or size.
 */
#include "components/fonttype.h"

#include <gtest/gtest.h>

namespace components {

TEST(FontTable, FacesAndSizesOfEachKind) {
  EXPECT_EQ(FontTableEntry(ftProp8)->face, "Small Fonts");
  EXPECT_EQ(FontTableEntry(ftProp11)->size, 7);
  EXPECT_EQ(FontTableEntry(ftProp13)->face, "MS Sans Serif");
  EXPECT_EQ(FontTableEntry(ftPropAuto)->size, 72);
  EXPECT_EQ(FontTableEntry(ftFixed16)->face, "Courier NEW");
  EXPECT_EQ(FontTableEntry(ftFixedAuto)->size, 72);
  EXPECT_EQ(FontTableEntry(14), nullptr);  // beyond the table
  EXPECT_EQ(classes::TypeInfoOf<TFontType>()->EnumName(ftFixed20), "ftFixed20");
  // The enum must have as many names as the table has rows.
  EXPECT_EQ(classes::TypeInfoOf<TFontType>()->names.size(), 14u);
}

}  // namespace components
