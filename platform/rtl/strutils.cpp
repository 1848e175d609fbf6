/*
 * Converts integers, floating point values and currency amounts to text, parses numbers back and
 * trims blanks. The Try forms report bad text by returning false and leave the output untouched;
 * StrToInt and StrToInt64 call them and raise EConvertError instead. Fractions are written and
 * read with DecimalSeparator(), which is swapped with the full stop around the standard
 * conversions.
 */
#include "platform/rtl/strutils.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/rtlconsts.h"

namespace rtl {

AnsiString IntToStr(int64_t value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
  return AnsiString(buf);
}

bool TryStrToInt64(std::string_view text, int64_t& value) {
  size_t i = 0;
  bool negative = false;
  // The sign comes before any hexadecimal prefix: "-$10" is -16.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Refuses empty text, a lone sign and a prefix without digits.
  if (i >= text.size()) return false;
  uint64_t acc = 0;
  // The largest magnitude allowed. A negative number may reach 2^63, and unsigned hexadecimal may
  // fill all 64 bits, so "$FFFFFFFFFFFFFFFF" becomes -1.
  const uint64_t limit = negative ? static_cast<uint64_t>(INT64_MAX) + 1 : (base == 16 ? UINT64_MAX : INT64_MAX);
  for (; i < text.size(); ++i) {
    char c = text[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    // Tests before multiplying, so acc cannot wrap: after 922337203685477580 a positive decimal
    // accepts the digit 7 but not 8.
    if (acc > (limit - d) / base) return false;
    acc = acc * base + d;
  }
  // Negating while still unsigned lets 2^63 become INT64_MIN without signed overflow.
  value = negative ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
  return true;
}

bool TryStrToInt(std::string_view text, int32_t& value) {
  int64_t v;
  if (!TryStrToInt64(text, v)) return false;
  // The text has already parsed, so any of these characters can only belong to the prefix.
  bool hex = text.find('$') != std::string_view::npos || text.find('x') != std::string_view::npos ||
             text.find('X') != std::string_view::npos;
  // Hexadecimal that fills 32 bits is taken as a bit pattern: "$FFFFFFFF" gives -1, while
  // "$100000000" fails the range test below.
  if (hex && v >= 0 && v <= UINT32_MAX) v = static_cast<int32_t>(static_cast<uint32_t>(v));
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(std::string_view text) {
  int32_t v;
  if (!TryStrToInt(text, v)) throw EConvertError(Format(consts::kInvalidInteger, {text}));
  return v;
}

int64_t StrToInt64(std::string_view text) {
  int64_t v;
  if (!TryStrToInt64(text, v)) throw EConvertError(Format(consts::kInvalidInteger, {text}));
  return v;
}

bool TryStrToFloat(std::string_view text, double& value) {
  AnsiString trimmed = Trim(text);
  std::string number(trimmed.View());
  size_t start = !number.empty() && (number[0] == '+' || number[0] == '-') ? 1 : 0;
  for (size_t i = start; i < number.size(); ++i) {
    // With a comma as separator, "1,5" becomes "1.5" for from_chars, while "1.5" as input is
    // refused.
    if (number[i] == DecimalSeparator()) number[i] = '.';
    else if (number[i] == '.') return false;  // a full stop that is not the separator
  }
  // Only a digit or the separator may start the number (from_chars would take "inf" and "nan").
  if (start == number.size() || !(std::isdigit(static_cast<unsigned char>(number[start])) || number[start] == '.'))
    return false;
  double v = 0;
  const char* end = number.data() + number.size();
  // from_chars takes no plus sign, so parsing starts after the sign, which is applied at the end.
  auto [ptr, ec] = std::from_chars(number.data() + start, end, v);
  // Text left over fails too, such as the second separator in "1.2.3", and so does a value out of
  // range.
  if (ec != std::errc() || ptr != end) return false;
  value = number[0] == '-' ? -v : v;
  return true;
}

AnsiString FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buf[64];
  // Fifteen significant digits show 0.1 as "0.1", but are too few to restore every double exactly.
  std::snprintf(buf, sizeof buf, "%.15G", value);
  std::string s = buf;
  // Exponent form as the platform writes it: mantissa, 'E', sign only when negative, no leading zeros.
  size_t e = s.find('E');
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e), exp = s.substr(e + 1);
    bool neg = !exp.empty() && exp[0] == '-';
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) exp.erase(0, 1);
    while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
    // "1E+20" becomes "1E20", and "1.5E-07" becomes "1.5E-7".
    s = mant + "E" + (neg ? "-" : "") + exp;
  }
  for (char& c : s)
    if (c == '.') c = DecimalSeparator();
  return AnsiString(s);
}

AnsiString CurrToStr(int64_t amount) {
  bool negative = amount < 0;
  // The amount counts ten-thousandths. Its magnitude is taken unsigned because INT64_MIN has no
  // positive counterpart.
  uint64_t mag = negative ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  std::string s = std::to_string(mag / 10000);
  unsigned frac = static_cast<unsigned>(mag % 10000);
  if (frac) {
    char buf[8];
    // Padding to four digits keeps the leading zeros: 10050 leaves 50, printed "0050" and cut to
    // "005", for 1.005 in all.
    std::snprintf(buf, sizeof buf, "%04u", frac);
    std::string f = buf;
    while (!f.empty() && f.back() == '0') f.pop_back();
    s += DecimalSeparator();
    s += f;
  }
  // The sign is added last since the whole part may be zero: -5000 gives "-0.5".
  return AnsiString((negative ? "-" : "") + s);
}

AnsiString Trim(std::string_view text) {
  // Spaces and control characters go from both ends. The unsigned comparison keeps bytes from 0x80
  // up, which a signed char would make negative; text of blanks alone ends up empty.
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return AnsiString(text.substr(b, e - b));
}

AnsiString TrimLeft(std::string_view text) {
  size_t b = 0;
  while (b < text.size() && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  return AnsiString(text.substr(b));
}

AnsiString TrimRight(std::string_view text) {
  // Counts down to just past the last character kept, so blanks inside the text stay.
  size_t e = text.size();
  while (e > 0 && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return AnsiString(text.substr(0, e));
}

}  // namespace rtl
