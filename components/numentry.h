// The entry rules of the numeric editor that depend on nothing but texts: the cents form of a typed amount, the
// decimal separator, and the integer a decimal text becomes when decimals are switched off. Separators are the
// system decimal separator (rtl::DecimalSeparator) unless a caller passes one.
#pragma once

#include <string_view>

#include "platform/rtl/ansistring.h"

namespace components {

// The cents form: every separator removed, the digits padded on the left with "0" to at least three, then the
// integer value of all but the last two (no leading zeros), the separator and the last two. "12345" gives
// "123.45", "5" gives "0.05", "1.2" gives "0.12". The empty text stays empty. A digit text too long for a 32-bit
// integer raises the platform's conversion error (EConvertError).
rtl::AnsiString CentsText(std::string_view text, char separator);

// The text the next typed character extends: the text itself once the user is typing or when the first character
// does not clear it, else the empty text.
inline std::string_view TypingBase(std::string_view text, bool typing, bool clearOnFirstChar) {
  return typing || !clearOnFirstChar ? text : std::string_view();
}

// A typed character that stands for the decimal separator: the system's one or a full stop.
bool IsSeparatorInput(char c, char separator);

// Whether the separator may be added to `base`: decimals are allowed, and `base` has no separator yet unless cents
// entry is on.
bool MayAddSeparator(std::string_view base, bool editFloat, bool centsEntry, char separator);

// The text a decimal text becomes when the editor stops taking decimals: the number rounded to the nearest integer
// (ties to even); the empty text for a text that is not a number (or lies beyond 64-bit integers).
rtl::AnsiString RoundedIntegerText(std::string_view text);

}  // namespace components
