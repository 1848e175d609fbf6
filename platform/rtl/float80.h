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
  // Rounds to the nearest double; values beyond the double range become infinities, tiny ones zero or subnormal.
  double ToDouble() const;
  friend bool operator==(const Float80&, const Float80&) = default;
};
static_assert(sizeof(Float80) == 10);

}  // namespace rtl
