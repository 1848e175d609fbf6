#include "numeric/numeric.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <limits>
#include <random>

#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"

namespace numeric {

namespace {

constexpr int64_t kMinInt64 = std::numeric_limits<int64_t>::min();

uint64_t Magnitude(int64_t x) { return x < 0 ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x); }

uint64_t InitialTieSeed() {
  uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    seed ^= (static_cast<uint64_t>(device()) << 32) | device();
  } catch (...) {
    // No entropy source: the clock alone still gives equal odds per draw.
  }
  return seed;
}

// One process-wide splitmix64 sequence: each draw claims its own step atomically, so concurrent draws never share
// a state and the output bit has equal odds.
bool RandomTieBit() {
  static std::atomic<uint64_t> state{InitialTieSeed()};
  uint64_t z = state.fetch_add(0x9E3779B97F4A7C15ull, std::memory_order_relaxed) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return (z >> 63) != 0;
}

// Drops trailing decimal zeros of a non-zero mantissa, lowering its scale once per digit.
void DropTrailingZeros(int64_t& mantissa, int32_t& scale) {
  if (mantissa == 0) return;
  while (mantissa % 10 == 0) {
    mantissa /= 10;
    --scale;
  }
}

}  // namespace

void RaiseNumericError(const char* message) { throw eNumericException(message); }

void RaiseScaleOutOfRange(int scale) {
  throw eNumericException(rtl::Format(messages::kScaleOutOfRange, {scale}));
}

TNumeric::TNumeric(uint8_t scale, uint8_t roundMode) : scale_(scale), roundMode_(roundMode) {
  if (scale > kMaxNumericScale) RaiseScaleOutOfRange(scale);
}

void TNumeric::SetScale(uint8_t scale) {
  if (scale > kMaxNumericScale) RaiseScaleOutOfRange(scale);
  scale_ = scale;
}

void TNumeric::Assign(const TNumeric& source) {
  value_ = source.value_;
  scale_ = source.scale_;
  roundMode_ = source.roundMode_;
}

void TNumeric::ToText(rtl::AnsiString& text) const {
  // Sign, 19 whole digits, separator, 18 fraction digits.
  char buffer[48];
  char* end = buffer + sizeof(buffer);
  if (scale_ == 0) {
    char* last = std::to_chars(buffer, end, value_).ptr;
    text = rtl::AnsiString(buffer, static_cast<size_t>(last - buffer));
    return;
  }
  const int64_t unit = Pow10(scale_);
  const int64_t whole = value_ / unit;
  uint64_t fraction = Magnitude(value_) % static_cast<uint64_t>(unit);

  char* p = buffer;
  if (whole == 0 && value_ < 0) *p++ = '-';
  p = std::to_chars(p, end, whole).ptr;
  *p++ = rtl::DecimalSeparator();
  for (char* digit = p + scale_; digit != p; fraction /= 10) *--digit = static_cast<char>('0' + fraction % 10);
  p += scale_;
  text = rtl::AnsiString(buffer, static_cast<size_t>(p - buffer));
}

void TNumeric::SetValue(const TNumeric& other) {
  // A number set from itself keeps its value (clearing first would lose it).
  if (&other == this) return;
  value_ = 0;
  Add(other);
}

void TNumeric::Add(const TNumeric& other) {
  const int64_t addend = other.scale_ == scale_ ? other.value_ : Rescale(other.scale_, other.value_);
  int64_t sum;
  if (__builtin_add_overflow(value_, addend, &sum)) RaiseNumericError(messages::kNumericOverflow);
  value_ = sum;
}

void TNumeric::Subtract(const TNumeric& other) {
  const int64_t subtrahend = other.scale_ == scale_ ? other.value_ : Rescale(other.scale_, other.value_);
  int64_t difference;
  if (__builtin_sub_overflow(value_, subtrahend, &difference)) RaiseNumericError(messages::kNumericOverflow);
  value_ = difference;
}

void TNumeric::Multiply(const TNumeric& other) {
  // Read the operand first: other may be this object.
  const int64_t otherValue = other.value_;
  const int32_t otherScale = other.scale_;

  if (BitLength(otherValue) + BitLength(value_) <= 63) {
    // Both bit lengths together fit in 63 bits, so the exact product does too; it is rounded once.
    value_ = Rescale(scale_ + otherScale, value_ * otherValue);
    return;
  }

  // Too wide for one product: shorten the operands. First the whole part of other alone must fit.
  const int64_t wholeOther = DivRound(rmHalfAwayFromZero, otherValue, Pow10(static_cast<uint8_t>(otherScale)));
  CheckMulOverflow(wholeOther, value_);

  int64_t w = value_;
  int32_t h = scale_;
  DropTrailingZeros(w, h);

  // Drop digits of other until the product fits; by the test above that ends by the time all of its fraction is
  // gone. A replaced DivRound could break that, so the bound is kept explicitly.
  int64_t divisor = 1;
  int32_t k = otherScale;
  int64_t z = DivRound(rmHalfAwayFromZero, otherValue, divisor);
  while (BitLength(z) + BitLength(w) > 63) {
    if (k == 0) RaiseNumericError(messages::kMulOverflow);
    divisor *= 10;
    --k;
    z = DivRound(rmHalfAwayFromZero, otherValue, divisor);
  }
  value_ = Rescale(h + k, w * z);
}

void TNumeric::Divide(const TNumeric& other) {
  int32_t resultScale;
  int64_t quotient;
  DivideCore(other, kMaxNumericScale, resultScale, quotient);
  // The scale changes only once the mantissa at the new scale is known, so a failure leaves the number whole.
  if (resultScale < 0) {
    value_ = RescaleTo(0, resultScale, quotient);
    scale_ = 0;
  } else if (resultScale > kMaxNumericScale) {
    // Only a divisor with many trailing zeros gets here; its quotient keeps 18 digits after the point.
    value_ = RescaleTo(kMaxNumericScale, resultScale, quotient);
    scale_ = kMaxNumericScale;
  } else {
    value_ = quotient;
    scale_ = static_cast<uint8_t>(resultScale);
  }
}

void TNumeric::DivideKeepScale(const TNumeric& other) {
  int32_t resultScale;
  int64_t quotient;
  DivideCore(other, scale_ + kMaxNumericScale, resultScale, quotient);
  value_ = Rescale(resultScale, quotient);
}

int64_t TNumeric::DivRound(uint8_t roundMode, int64_t a, int64_t b) const {
  if (b == 0) RaiseNumericError(messages::kDivisionByZero);
  if (b == -1) {
    // The one quotient that leaves the 64-bit range; every other division by -1 is exact.
    if (a == kMinInt64) RaiseNumericError(messages::kNumericOverflow);
    return -a;
  }
  const int64_t q = a / b;
  const int64_t r = a % b;
  if (r == 0) return q;
  // |q| <= |a| / 2 here, so one step away from zero stays in range.
  const int64_t away = q + SignOf(a) * SignOf(b);
  if (roundMode == rmAwayFromZero) return away;
  if (roundMode == rmTowardZero) return q;
  // 2|r| < 2|b| <= 2^64, so the comparison is exact in unsigned arithmetic.
  const uint64_t twiceRemainder = 2 * Magnitude(r);
  const uint64_t divisor = Magnitude(b);
  if (twiceRemainder > divisor) return away;
  if (twiceRemainder < divisor) return q;
  switch (roundMode) {
    case rmHalfAwayFromZero:
      return away;
    case rmHalfRandom:
      return RandomTieBit() ? away : q;
    case rmHalfEven:
      return (q & 1) != 0 ? away : q;
    default:
      return q;
  }
}

int64_t TNumeric::Rescale(int32_t fromScale, int64_t m) const { return RescaleTo(scale_, fromScale, m); }

int64_t TNumeric::RescaleTo(int32_t toScale, int32_t fromScale, int64_t m) const {
  if (fromScale == toScale) return m;
  // Compare in 64 bits: the difference of two arbitrary 32-bit scales may not fit in 32.
  const int64_t shift = static_cast<int64_t>(fromScale) - toScale;
  if (shift > 0) {
    if (shift > kMaxNumericScale) RaiseScaleOutOfRange(static_cast<int>(std::min<int64_t>(shift, 1 << 30)));
    return DivRound(roundMode_, m, Pow10(static_cast<uint8_t>(shift)));
  }
  if (m == 0) return 0;
  // 10 to the 19th alone has bit length 64, so any wider factor fails the bit-length test.
  if (-shift > kMaxNumericScale) RaiseNumericError(messages::kMulOverflow);
  const int64_t factor = Pow10(static_cast<uint8_t>(-shift));
  CheckMulOverflow(factor, m);
  return m * factor;
}

void TNumeric::DivideCore(const TNumeric& other, int32_t digitLimit, int32_t& resultScale, int64_t& quotient) const {
  if (other.value_ == 0) RaiseNumericError(messages::kDivisionByZero);
  if (value_ == 0) {
    resultScale = scale_;
    quotient = 0;
    return;
  }
  int64_t divisor = other.value_;
  int32_t divisorScale = other.scale_;
  DropTrailingZeros(divisor, divisorScale);

  // Widen the dividend while the result wants more digits and one more decimal digit (bit length 4) still fits.
  int64_t dividend = value_;
  int32_t dividendScale = scale_;
  while (dividendScale - divisorScale < digitLimit && BitLength(dividend) + 4 <= 63) {
    dividend *= 10;
    ++dividendScale;
  }
  quotient = DivRound(roundMode_, dividend, divisor);
  resultScale = dividendScale - divisorScale;
}

}  // namespace numeric
