// TParser: the platform's text tokenizer. It splits a text into identifiers, numbers, quoted strings and single
// symbol characters, dropping the blanks (space, tab, line ends and other control characters) between them.
//
//   identifier  a letter or '_', then letters, digits and '_'                       Token() == toSymbol
//   string      '...' with '' for a quote, and #nn or #$hh character codes, in any sequence ('a'#13'b')
//                                                                                   toString (TokenString: content)
//   integer     digits, an optional leading '-' right before a digit, or '$' and hexadecimal digits   toInteger
//   float       an integer with a fraction and/or an exponent (1.5, 2e3)           toFloat
//   anything else, one character                                                     the character itself
//   end of the text                                                                  toEOF
//
// Malformed input raises EParserError with the offset of the token: an unterminated string, a character code above
// 255. The parser works on a view of the caller's text, which must outlive it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/ansistring.h"

namespace classes {

class TParser {
 public:
  static constexpr char toEOF = 0;
  static constexpr char toSymbol = 1;
  static constexpr char toString = 2;
  static constexpr char toInteger = 3;
  static constexpr char toFloat = 4;

  // Reads the first token.
  explicit TParser(std::string_view text);

  char Token() const { return token_; }
  // Reads the next token and returns it.
  char NextToken();
  // The token's text: the content of a string, the characters of any other token.
  std::string_view TokenString() const;
  // An integer token's value; EParserError when it does not fit 64 bits.
  int64_t TokenInt() const;
  bool TokenSymbolIs(std::string_view symbol) const;
  // Offset of the token's first character in the text.
  size_t SourcePos() const { return start_; }

 private:
  [[noreturn]] void Fail(const char* what) const;
  void ReadString();
  std::string_view text_;
  size_t pos_ = 0;
  size_t start_ = 0;
  char token_ = toEOF;
  std::string string_;  // the content of a string token
};

}  // namespace classes
