/*
 * Works on texts alone and shares no state: it puts typed digits into cents form, decides where a
 * decimal separator may go, and rounds a decimal text to a whole number.
 */
#include "components/numentry.h"

#include <cmath>
#include <string>

#include "platform/rtl/strutils.h"

namespace components {

rtl::AnsiString CentsText(std::string_view text, char separator) {
  if (text.empty()) return {};
  std::string digits;
  for (char c : text)
    if (c != separator) digits += c;
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  std::string_view whole(digits.data(), digits.size() - 2);
  // The trip through an integer drops leading zeros: "00100" has the whole part "001" and gives
  // "1.00".
  rtl::AnsiString out = rtl::IntToStr(rtl::StrToInt(whole));
  out += separator;
  out += std::string_view(digits).substr(digits.size() - 2);
  return out;
}

bool IsSeparatorInput(char c, char separator) { return c == separator || c == '.'; }

bool MayAddSeparator(std::string_view base, bool editFloat, bool centsEntry, char separator) {
  return editFloat && (centsEntry || base.find(separator) == std::string_view::npos);
}

rtl::AnsiString RoundedIntegerText(std::string_view text) {
  double v = 0;
  if (!rtl::TryStrToFloat(text, v)) return {};
  double r = std::round(v);
  // 2.5 / 2 is 1.25, which rounds to 1 and gives 2.
  if (std::fabs(v - std::trunc(v)) == 0.5) r = 2 * std::round(v / 2);  // a tie goes to the even neighbour
  // Out of range the cast would be undefined; the negated test also catches NaN.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return {};
  return rtl::IntToStr(static_cast<int64_t>(r));
}

}  // namespace components
