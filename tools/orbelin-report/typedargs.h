// Typed report arguments as written on the command line: a tag letter, a colon, the value.
//   i:INT32  b:0|1  c:CHAR  d:FLOAT (extended)  m:AMOUNT (currency, at most 4 decimals)  l:INT64  s:TEXT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbreport {

struct TypedArg {
  char kind = 'i';        // the tag letter
  int64_t number = 0;     // i, b, c (the byte), l; m in units of 1/10000
  double real = 0;        // d
  std::string text;       // s (in the system code page)
};

// Parses one argument; `error` says why when it fails. Texts and characters are taken as they are (the caller
// converts them to the system code page first).
std::optional<TypedArg> ParseTypedArg(std::string_view token, std::string& error);

// A currency amount such as "-12.34" in units of 1/10000.
std::optional<int64_t> ParseCurrency(std::string_view text);

}  // namespace orbreport
