/*
 * Expands a format in one pass from left to right: plain characters are copied, and each directive
 * is parsed, takes the next argument, is turned into a body and is then padded to its width.
 * Arguments left over at the end are ignored. A directive that cannot be met leaves through
 * FormatError, so no partial text is returned.
 */
#include "platform/rtl/format.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/rtlconsts.h"

namespace rtl {
namespace {

// Uses Format for its own message, so kInvalidFormat must be valid for one text argument or the
// two would call each other without end. The faulty format goes in as an argument and is not
// parsed again.
[[noreturn]] void FormatError(std::string_view format) {
  throw EConvertError(Format(consts::kInvalidFormat, {format}));
}

void Pad(std::string& out, std::string body, size_t width, bool left, bool zero) {
  if (body.size() >= width) {
    out += body;
    return;
  }
  size_t fill = width - body.size();
  if (left) {
    out += body;
    out.append(fill, ' ');
  } else if (zero) {
    // Zeros go between the sign and the digits: "-5" in width 4 becomes "-005".
    size_t sign = (!body.empty() && (body[0] == '-' || body[0] == '+')) ? 1 : 0;
    out.append(body, 0, sign);
    out.append(fill, '0');
    out.append(body, sign, std::string::npos);
  } else {
    out.append(fill, ' ');
    out += body;
  }
}

}  // namespace

AnsiString Format(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  auto next = args.begin();
  size_t i = 0;
  while (i < format.size()) {
    char c = format[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i < format.size() && format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    bool left = false, zero = false;
    while (i < format.size() && (format[i] == '-' || format[i] == '0')) {
      (format[i] == '-' ? left : zero) = true;
      ++i;
    }
    // Digits are taken while the width is below 100000, so it stays under 1000000 and cannot
    // overflow; a seventh digit is read as the conversion letter and raises the error.
    size_t width = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9' && width < 100000) width = width * 10 + (format[i++] - '0');
    int precision = -1;
    if (i < format.size() && format[i] == '.') {
      ++i;
      precision = 0;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9' && precision < 1000) precision = precision * 10 + (format[i++] - '0');
    }
    if (i >= format.size() || next == args.end()) FormatError(format);
    char conv = format[i++];
    const FormatArg& a = *next++;
    std::string body;
    char buf[512];
    switch (conv) {
      case 'd':
      case 'u':
      case 'x':
      case 'X': {
        if (a.kind() == FormatArg::Kind::Float || a.kind() == FormatArg::Kind::Text) FormatError(format);
        bool isSigned = a.kind() == FormatArg::Kind::Integer;
        if (conv == 'd' || conv == 'u') {
          // The argument's kind, not the letter, picks the signed or unsigned form, so %u prints a
          // negative integer with its minus sign.
          if (isSigned) std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(a.integer()));
          else std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(a.unsignedValue()));
        } else {
          unsigned long long v = isSigned ? static_cast<unsigned long long>(a.integer()) : a.unsignedValue();
          std::snprintf(buf, sizeof buf, conv == 'x' ? "%llx" : "%llX", v);
        }
        body = buf;
        // For integers the precision is a minimum number of digits, not counting the sign: -7 with
        // "%.3d" gives "-007".
        if (precision > 0) {
          bool neg = !body.empty() && body[0] == '-';
          std::string digits = neg ? body.substr(1) : body;
          if (digits.size() < static_cast<size_t>(precision)) digits.insert(0, precision - digits.size(), '0');
          body = (neg ? "-" : "") + digits;
        }
        break;
      }
      case 's':
        if (a.kind() != FormatArg::Kind::Text) FormatError(format);
        body = std::string(a.text());
        // For texts the precision is a maximum, counted in bytes.
        if (precision >= 0 && body.size() > static_cast<size_t>(precision)) body.resize(precision);
        break;
      case 'f':
      case 'g':
      case 'e': {
        double v;
        if (a.kind() == FormatArg::Kind::Float) v = a.floating();
        else FormatError(format);
        char directive[8] = {'%', '.', '*', conv, 0};
        // The precision is capped at 100 so that buf holds the longest result: the largest double
        // under %f takes a sign, 309 digits, a point and 100 decimals, 411 characters in all.
        std::snprintf(buf, sizeof buf, directive, precision < 0 ? (conv == 'g' ? 15 : 2) : (precision > 100 ? 100 : precision), v);
        body = buf;
        for (char& ch : body)
          if (ch == '.') ch = DecimalSeparator();
        break;
      }
      default:
        FormatError(format);
    }
    // Left alignment overrides zero padding, as zeros after a number would change its value.
    Pad(out, std::move(body), width, left, zero && !left);
  }
  return AnsiString(out);
}

}  // namespace rtl
