// Format: the platform's printf-like text formatting for the forms the system uses.
// Supported: %d %u %x %X (integers), %s (texts), %f %g %e (floats), %% ; each with optional '-' (left align),
// '0' (zero pad), a width and a precision. A directive that does not fit its argument, or too few arguments,
// raises EConvertError "Format '%s' invalid or incompatible with argument".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/rtl/ansistring.h"

namespace rtl {

class FormatArg {
 public:
  enum class Kind { Integer, Unsigned, Float, Text };
  FormatArg(int v) : kind_(Kind::Integer), i_(v) {}
  FormatArg(long v) : kind_(Kind::Integer), i_(v) {}
  FormatArg(long long v) : kind_(Kind::Integer), i_(v) {}
  FormatArg(unsigned v) : kind_(Kind::Unsigned), u_(v) {}
  FormatArg(unsigned long v) : kind_(Kind::Unsigned), u_(v) {}
  FormatArg(unsigned long long v) : kind_(Kind::Unsigned), u_(v) {}
  FormatArg(double v) : kind_(Kind::Float), f_(v) {}
  FormatArg(const char* v) : kind_(Kind::Text), s_(v ? v : "") {}
  FormatArg(std::string_view v) : kind_(Kind::Text), s_(v) {}
  FormatArg(const AnsiString& v) : kind_(Kind::Text), s_(v.View()) {}
  FormatArg(const std::string& v) : kind_(Kind::Text), s_(v) {}

  Kind kind() const { return kind_; }
  int64_t integer() const { return i_; }
  uint64_t unsignedValue() const { return u_; }
  double floating() const { return f_; }
  std::string_view text() const { return s_; }

 private:
  Kind kind_;
  union {
    int64_t i_;
    uint64_t u_;
    double f_;
  };
  std::string_view s_;
};

AnsiString Format(std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace rtl
