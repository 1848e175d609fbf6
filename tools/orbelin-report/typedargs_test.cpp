/*
 * Checks the value stored for each tag, the refusal of malformed tokens together with its error
 * text, and the limits of currency amounts.
 */
#include "tools/orbelin-report/typedargs.h"

#include <gtest/gtest.h>

namespace orbreport {
namespace {

TEST(TypedArgs, ParsesEachTag) {
  std::string error;
  EXPECT_EQ(ParseTypedArg("i:-5", error)->number, -5);
  EXPECT_EQ(ParseTypedArg("l:9000000000", error)->number, 9000000000LL);
  EXPECT_EQ(ParseTypedArg("b:1", error)->number, 1);
  EXPECT_EQ(ParseTypedArg("c:x", error)->number, 'x');
  EXPECT_DOUBLE_EQ(ParseTypedArg("d:2.5", error)->real, 2.5);
  EXPECT_EQ(ParseTypedArg("m:12.34", error)->number, 123400);
  EXPECT_EQ(ParseTypedArg("s:a b:c", error)->text, "a b:c");
  EXPECT_EQ(ParseTypedArg("s:", error)->text, "");
}

TEST(TypedArgs, RefusesMalformedValues) {
  // Among these, i:3000000000 exceeds 32 bits, d:1e999 overflows a double, m:1.23456 has five
  // decimals and "i5" lacks the colon.
  for (const char* bad : {"i:", "i:5x", "i:3000000000", "b:2", "c:xy", "d:abc", "d:1e999", "m:1.23456", "m:1.",
                          "m:-", "m:abc", "q:1", "i5", ""}) {
    std::string error;
    EXPECT_FALSE(ParseTypedArg(bad, error).has_value()) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(TypedArgs, CurrencyAmounts) {
  EXPECT_EQ(ParseCurrency("0.0001"), 1);
  EXPECT_EQ(ParseCurrency("-7"), -70000);
  EXPECT_EQ(ParseCurrency(".5"), 5000);
  // The largest whole part accepted, INT64_MAX / 10000 - 1; the next one up is refused.
  EXPECT_EQ(ParseCurrency("922337203685476"), 9223372036854760000LL);
  EXPECT_FALSE(ParseCurrency("922337203685477").has_value());
}

}  // namespace
}  // namespace orbreport
