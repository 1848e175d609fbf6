// Text and number conversions of the platform.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/ansistring.h"

namespace rtl {

AnsiString IntToStr(int64_t value);
// Decimal, or hexadecimal with a leading '$' or "0x"; optional sign; surrounding blanks are not allowed.
bool TryStrToInt(std::string_view text, int32_t& value);
bool TryStrToInt64(std::string_view text, int64_t& value);
// Raise EConvertError "'%s' is not a valid integer value" on failure.
int32_t StrToInt(std::string_view text);
int64_t StrToInt64(std::string_view text);

// A decimal number with the system decimal separator: optional sign, digits with an optional fraction, an optional
// exponent ("1E5", "2.5e-3"); blanks around it are allowed, as the platform's text-to-float conversion allows them.
// False for anything else, and for values beyond the range of a double.
bool TryStrToFloat(std::string_view text, double& value);

// Shortest text with at most 15 significant digits, the system decimal separator, exponent form for very large or
// small magnitudes ("1E20"), as the platform's float-to-text conversion writes them.
AnsiString FloatToStr(double value);
// Currency (signed 64-bit count of 1/10000): up to four decimals, trailing zeros dropped.
AnsiString CurrToStr(int64_t amount);

AnsiString Trim(std::string_view text);
AnsiString TrimLeft(std::string_view text);
AnsiString TrimRight(std::string_view text);

}  // namespace rtl
