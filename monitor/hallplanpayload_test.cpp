#include "monitor/hallplanpayload.h"

#include <gtest/gtest.h>

#include <string>

namespace monitor {
namespace {

TEST(HallPlanPayload, SplitsAtTheLengthAndLeavesTheLastByteOut) {
  const struct {
    std::string payload;
    bool accepted;
    std::string items, picture;
  } cases[] = {
      {"3;abcBMxyz!", true, "abc", "BMxyz"},
      {"0;BM!", true, "", "BM"},
      {"3;abcB", true, "abc", ""},       // the one byte after the items is the last byte, not the picture
      {"3;abc", true, "abc", ""},
      {"9;abc", true, "abc", ""},        // the payload ends inside the items
      {"$3;abcBM!", true, "abc", "BM"},  // the platform's integer parsing takes hexadecimal too
      {"+2;abBM!", true, "ab", "BM"},
      {std::string("2;a\0BM\0\0", 8), true, std::string("a\0", 2), std::string("BM\0", 3)},
      {"no separator", false, "", ""},
      {";BM!", false, "", ""},
      {"x;BM!", false, "", ""},
      {" 3;abcBM!", false, "", ""},
      {"-1;BM!", false, "", ""},
      {"99999999999;BM!", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    auto parts = SplitHallPlanPayload(c.payload);
    ASSERT_EQ(parts.has_value(), c.accepted) << c.payload;
    if (!parts) continue;
    EXPECT_EQ(parts->Items, c.items) << c.payload;
    EXPECT_EQ(parts->Picture, c.picture) << c.payload;
  }
}

// What the server frames the library splits back, whatever the bytes.
TEST(HallPlanPayload, FramingAndSplittingAreInverse) {
  const std::string items("\x7F\0\0\0;items;", 12);
  const std::string bmp = std::string("BM", 2) + std::string(300, '\xFF');
  const std::string payload = FrameHallPlanPayload(items, bmp);
  EXPECT_EQ(payload.substr(0, 3), "12;");
  EXPECT_EQ(payload.back(), '\0');
  const auto parts = SplitHallPlanPayload(payload);
  ASSERT_TRUE(parts.has_value());
  EXPECT_EQ(parts->Items, items);
  EXPECT_EQ(parts->Picture, bmp);
  EXPECT_EQ(SplitHallPlanPayload(FrameHallPlanPayload("", ""))->Items, "");
}

}  // namespace
}  // namespace monitor
