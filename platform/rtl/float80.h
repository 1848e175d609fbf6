// The platform's 80-bit extended float, kept as its 10 little-endian bytes (64-bit mantissa with explicit
// integer bit, 15-bit biased exponent, sign), with conversions to and from double. long double is never used, so
// the stored form is the same on every compiler and word size.
#pragma once

#include <array>
#include <cstdint>

namespace rtl {

struct Float80 {
  std::array<uint8_t, 10> bytes{};

  static Float80 FromDouble(double value);
  // numerator / denominator rounded once to the 64-bit significand (to the nearest, ties to even); exact for
  // integers (denominator 1). A scaled amount such as a currency (units of 1/10000) comes back unchanged through
  // ToScaledInt with the same scale. The denominator must not be 0.
  static Float80 FromRatio(int64_t numerator, uint32_t denominator);
  // Rounds to the nearest double; values beyond the double range become infinities, tiny ones zero or subnormal.
  double ToDouble() const;
  // The value times `scale`, computed exactly, then rounded to the nearest integer (ties to even) or, with
  // `truncate`, cut toward zero. False for NaN, infinities and results outside the signed 64-bit range.
  bool ToScaledInt(uint32_t scale, int64_t& result, bool truncate = false) const;
  bool IsZero() const { return Significand() == 0 && (SignExponent() & 0x7FFF) == 0; }
  uint64_t Significand() const;
  uint16_t SignExponent() const;
  static Float80 FromParts(uint64_t significand, uint16_t signExponent);
  friend bool operator==(const Float80&, const Float80&) = default;
};
static_assert(sizeof(Float80) == 10);

}  // namespace rtl
