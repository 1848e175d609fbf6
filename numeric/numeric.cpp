#include "numeric/numeric.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <typeinfo>

#include "numeric/rounding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"

namespace numeric {

namespace {

// Drops trailing decimal zeros of a non-zero mantissa, lowering its scale once per digit.
void DropTrailingZeros(int64_t& mantissa, int32_t& scale) {
  if (mantissa == 0) return;
  while (mantissa % 10 == 0) {
    mantissa /= 10;
    --scale;
  }
}

// How many times the magnitude u >= 1 can be multiplied by 10 when each step needs a bit length of at most 59
// first (so that one more decimal digit, bit length 4, stays within 63 bits): the count of j >= 0 with
// u * 10^j < 2^59.
int WideningSteps(uint64_t u) {
  constexpr uint64_t kBound = uint64_t{1} << 59;
  if (u >= kBound) return 0;
  // Decimal digits of u (1 to 18): log10(2) ~ 1233 / 4096 estimates them from the bit length, one compare corrects.
  const int estimate = (std::bit_width(u) * 1233) >> 12;
  const int digits = estimate + (u >= static_cast<uint64_t>(detail::kPowersOf10.power[estimate]));
  // u * 10^j < 10^(digits + j): every j up to 17 - digits fits; j = 18 - digits (a product below 10^18) may.
  const int sure = 18 - digits;
  return sure + (u * static_cast<uint64_t>(detail::kPowersOf10.power[sure]) < kBound);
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

void TNumeric::Assign(const classes::TPersistent* source) {
  if (const TNumeric* number = classes::As<TNumeric>(source)) {
    value_ = number->value_;
    scale_ = number->scale_;
    roundMode_ = number->roundMode_;
    return;
  }
  Inherited::Assign(source);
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
  uint64_t fraction = rounding::Magnitude(value_) % static_cast<uint64_t>(unit);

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

[[gnu::always_inline]] inline bool TNumeric::IsPlainNumeric() const {
  // Type-info objects are unique per type within a module; a duplicate from another module only costs speed.
  return &typeid(*this) == &typeid(TNumeric);
}

[[gnu::always_inline]] inline int64_t TNumeric::DropDigits(uint8_t roundMode, int64_t m, int digits) const {
  // A plain TNumeric's DivRound is the base rule, so the power-of-ten form gives the same result without the
  // virtual call and the hardware division; any subclass is asked through its slot.
  if (IsPlainNumeric()) return digits == 0 ? m : rounding::QuotientByPowerOf10(roundMode, m, digits);
  return DivRound(roundMode, m, Pow10(static_cast<uint8_t>(digits)));
}

void TNumeric::Multiply(const TNumeric& other) {
  // Read the operand first: other may be this object.
  const int64_t otherValue = other.value_;
  const int otherScale = other.scale_;
  // Magnitudes both below 2^31 pass the bit-length test at once (31 + 31 bits); only wider ones take the full test.
  const bool bothNarrow = (rounding::Magnitude(otherValue) | rounding::Magnitude(value_)) < (uint64_t{1} << 31);
  if (bothNarrow || BitLength(otherValue) + BitLength(value_) <= 63) [[likely]] {
    // Both bit lengths together fit in 63 bits, so the exact product does too; it is rounded once, from scale
    // Scale + other's scale to Scale.
    const int64_t product = value_ * otherValue;
    value_ = otherScale == 0 ? product : DropDigits(roundMode_, product, otherScale);
    return;
  }
  MultiplyShortened(otherValue, otherScale);
}

void TNumeric::MultiplyShortened(int64_t otherValue, int otherScale) {
  // Too wide for one product. First the whole part of other alone must fit.
  const int64_t wholeOther = DropDigits(rmHalfAwayFromZero, otherValue, otherScale);
  CheckMulOverflow(wholeOther, value_);

  int64_t w = value_;
  int32_t h = scale_;
  DropTrailingZeros(w, h);

  // Drop digits of other until the product fits; by the test above that ends by the time all of its fraction is
  // gone. A replaced DivRound could break that, so the bound is kept explicitly.
  int dropped = 0;
  int64_t z = DropDigits(rmHalfAwayFromZero, otherValue, dropped);
  while (BitLength(z) + BitLength(w) > 63) {
    if (dropped == otherScale) RaiseNumericError(messages::kMulOverflow);
    z = DropDigits(rmHalfAwayFromZero, otherValue, ++dropped);
  }
  const int32_t k = otherScale - dropped;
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
  return rounding::Quotient(roundMode, a, b);
}

int64_t TNumeric::Rescale(int32_t fromScale, int64_t m) const { return RescaleTo(scale_, fromScale, m); }

int64_t TNumeric::RescaleOperand(const TNumeric& other) const { return RescaleTo(scale_, other.scale_, other.value_); }

int64_t TNumeric::RescaleTo(int32_t toScale, int32_t fromScale, int64_t m) const {
  if (fromScale == toScale) return m;
  // Compare in 64 bits: the difference of two arbitrary 32-bit scales may not fit in 32.
  const int64_t shift = static_cast<int64_t>(fromScale) - toScale;
  if (shift > 0) {
    if (shift > kMaxNumericScale) RaiseScaleOutOfRange(static_cast<int>(std::min<int64_t>(shift, 1 << 30)));
    return DropDigits(roundMode_, m, static_cast<int>(shift));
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
  // A divisor shortened so far that the quotient's scale passes the limit gets zeros back, at most the ones it
  // lost: the quotient is then rounded once, at the limit, rather than once here and again when brought to it.
  const int32_t lost = other.scale_ - divisorScale;
  const int32_t restore = std::min(scale_ - divisorScale - digitLimit, lost);
  if (restore > 0) {
    divisor *= Pow10(static_cast<uint8_t>(restore));
    divisorScale += restore;
  }

  // Widen the dividend, one decimal digit at a time, while the result wants more digits and one more digit (bit
  // length 4) still fits: all steps at once.
  int64_t dividend = value_;
  int32_t dividendScale = scale_;
  const int64_t wanted = static_cast<int64_t>(digitLimit) - (dividendScale - divisorScale);
  if (wanted > 0) {
    const int steps = static_cast<int>(std::min<int64_t>(wanted, WideningSteps(rounding::Magnitude(dividend))));
    dividend *= Pow10(static_cast<uint8_t>(steps));
    dividendScale += steps;
  }
  quotient = DivRound(roundMode_, dividend, divisor);
  resultScale = dividendScale - divisorScale;
}

}  // namespace numeric
