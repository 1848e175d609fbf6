/*
 * Turns command line tokens such as "m:12.34" into typed values. ParseTypedArg picks the reading
 * by the tag letter and hands whole numbers to ParseInteger and amounts to ParseCurrency; these
 * answer nullopt for bad text, and the error message is worded in ParseTypedArg alone.
 */
#include "tools/orbelin-report/typedargs.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace orbreport {
namespace {

// The number must fill the whole text: "5x" stops early, and 3000000000 is out of range for an
// int32_t. from_chars takes a minus but no plus sign and no leading spaces.
template <typename Int>
std::optional<Int> ParseInteger(std::string_view text) {
  Int value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int64_t> ParseCurrency(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    // The sign is kept apart because the whole part cannot carry it in "-0.5".
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const size_t dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (fraction.size() > 4 || (dot != std::string_view::npos && fraction.empty())) return std::nullopt;
  for (char c : fraction)
    if (c < '0' || c > '9') return std::nullopt;
  auto units = whole.empty() ? std::optional<int64_t>(0) : ParseInteger<int64_t>(whole);
  // Refuses a second minus, as in "--5", and leaves room for the fraction, so the multiplication
  // and the sum below cannot overflow.
  if (!units || *units < 0 || *units > INT64_MAX / 10000 - 1) return std::nullopt;
  int64_t scaled = *units * 10000;
  int64_t digits = 0, scale = 1000;
  // For "12.34" the digits add 3 * 1000 and 4 * 100 to 120000, which makes 123400.
  for (char c : fraction) {
    digits += (c - '0') * scale;
    scale /= 10;
  }
  scaled += digits;
  return negative ? -scaled : scaled;
}

std::optional<TypedArg> ParseTypedArg(std::string_view token, std::string& error) {
  if (token.size() < 2 || token[1] != ':') {
    error = "expected TAG:VALUE";
    return std::nullopt;
  }
  TypedArg arg;
  arg.kind = token[0];
  const std::string_view value = token.substr(2);
  // A case that breaks out has a bad value and reaches the shared message after the switch.
  switch (arg.kind) {
    case 'i': {
      auto v = ParseInteger<int32_t>(value);
      if (!v) break;
      arg.number = *v;
      return arg;
    }
    case 'l': {
      auto v = ParseInteger<int64_t>(value);
      if (!v) break;
      arg.number = *v;
      return arg;
    }
    case 'b':
      if (value != "0" && value != "1") break;
      arg.number = value == "1";
      return arg;
    case 'c':
      if (value.size() != 1) break;
      arg.number = static_cast<unsigned char>(value[0]);
      return arg;
    case 'd': {
      const std::string copy(value);
      char* end = nullptr;
      // strtod sets errno but does not clear it. ERANGE catches "1e999", and isfinite refuses the
      // "inf" and "nan" that strtod accepts.
      errno = 0;
      arg.real = std::strtod(copy.c_str(), &end);
      if (copy.empty() || *end != 0 || errno == ERANGE || !std::isfinite(arg.real)) break;
      return arg;
    }
    case 'm': {
      auto v = ParseCurrency(value);
      if (!v) break;
      arg.number = *v;
      return arg;
    }
    case 's':
      arg.text = std::string(value);
      return arg;
    default:
      error = std::string("unknown tag '") + arg.kind + "' (use i, b, c, d, m, l or s)";
      return std::nullopt;
  }
  error = std::string("bad value for ") + arg.kind + ": '" + std::string(value) + "'";
  return std::nullopt;
}

}  // namespace orbreport
