#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/exception.h"
#include "platform/rtl/float80.h"
#include "platform/rtl/variant.h"

namespace rtl {

TEST(Float80, KnownBytesAndRoundTrip) {
  // 1.0 is mantissa 0x8000000000000000, exponent 0x3FFF.
  Float80 one = Float80::FromDouble(1.0);
  const uint8_t want[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  EXPECT_EQ(0, std::memcmp(one.bytes.data(), want, 10));
  for (double v : {0.0, -2.5, 1e-310, 123456.789, 1e300, std::numeric_limits<double>::infinity()})
    EXPECT_EQ(Float80::FromDouble(v).ToDouble(), v) << v;
  EXPECT_TRUE(std::isnan(Float80::FromDouble(NAN).ToDouble()));
  Float80 huge;
  huge.bytes = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F};  // far beyond the double range
  EXPECT_TRUE(std::isinf(huge.ToDouble()));
}

TEST(Variant, ToText) {
  auto make = [](uint16_t vt) {
    Variant v;
    v.vt = vt;
    return v;
  };
  Variant i = make(varInteger);
  i.asInteger = -7;
  Variant d = make(varDouble);
  d.asDouble = 2.25;
  Variant c = make(varCurrency);
  c.asCurrency = 15000;
  Variant b = make(varBoolean);
  b.asBoolean = -1;
  Variant date = make(varDate);
  date.asDouble = 36526.5;  // 1 January 2000, noon
  Variant w = make(varOleStr);
  w.asOleStr = u"\u041f";
  Variant big = make(varInt64);
  big.asInt64 = INT64_MIN;
  EXPECT_EQ(VariantToText(make(varEmpty)), "");
  EXPECT_EQ(VariantToText(make(varNull)), "");
  EXPECT_EQ(VariantToText(i), "-7");
  EXPECT_EQ(VariantToText(d), "2.25");
  EXPECT_EQ(VariantToText(c), "1.5");
  EXPECT_EQ(VariantToText(b), "True");
  EXPECT_EQ(VariantToText(date), "01.01.2000 12:00:00");
  EXPECT_EQ(VariantToText(w), "\xCF");
  EXPECT_EQ(VariantToText(big), "-9223372036854775808");
  EXPECT_THROW(VariantToText(make(9)), EVariantError);
}

}  // namespace rtl
