#include "platform/rtl/float80.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace rtl {

Float80 Float80::FromDouble(double value) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  uint16_t sign = static_cast<uint16_t>(bits >> 63);
  int exp = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t frac = bits & ((uint64_t{1} << 52) - 1);
  uint64_t mant = 0;
  int exp80 = 0;
  if (exp == 0x7FF) {  // infinity or NaN
    exp80 = 0x7FFF;
    mant = (uint64_t{1} << 63) | (frac << 11);
  } else if (exp == 0) {
    if (frac != 0) {  // subnormal double: frac * 2^-1074, normalised so the top bit is the integer bit
      int top = 63 - std::countl_zero(frac);
      exp80 = top - 1074 + 16383;
      mant = frac << (63 - top);
    }
  } else {
    exp80 = exp - 1023 + 16383;
    mant = (uint64_t{1} << 63) | (frac << 11);
  }
  Float80 r;
  uint16_t se = static_cast<uint16_t>((sign << 15) | exp80);
  std::memcpy(r.bytes.data(), &mant, 8);
  std::memcpy(r.bytes.data() + 8, &se, 2);
  return r;
}

double Float80::ToDouble() const {
  uint64_t mant;
  uint16_t se;
  std::memcpy(&mant, bytes.data(), 8);
  std::memcpy(&se, bytes.data() + 8, 2);
  bool negative = se >> 15;
  int exp = se & 0x7FFF;
  double r;
  if (exp == 0x7FFF) {
    r = (mant << 1) ? NAN : INFINITY;
  } else if (mant == 0) {
    r = 0.0;
  } else {
    // ldexp rounds once from the 64-bit mantissa (exact in two halves, then summed with one rounding).
    int e = exp == 0 ? 1 - 16383 : exp - 16383;
    double hi = std::ldexp(static_cast<double>(mant >> 11 << 11), e - 63);
    double lo = std::ldexp(static_cast<double>(mant & 0x7FF), e - 63);
    r = hi + lo;
  }
  return negative ? -r : r;
}

}  // namespace rtl
