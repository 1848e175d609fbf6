/*
 * Turns text into tokens one at a time: NextToken skips blanks, records the start, picks the kind
 * from the first one or two characters and moves pos_ past the token. A token is normally just the
 * span from start_ to pos_, but a quoted string is decoded into string_. The constructor already
 * reads the first token, so it can raise on malformed text.
 */
#include "platform/classes/parser.h"

#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/strutils.h"

namespace classes {

namespace {
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
// The unsigned cast keeps bytes from 0x80 up from counting as blanks where char is signed. As
// control characters are skipped, a one-character token cannot equal the kind codes 0 to 4.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

TParser::TParser(std::string_view text) : text_(text) { NextToken(); }

void TParser::Fail(const char* what) const {
  throw rtl::EParserError(rtl::Format("%s at offset %d", {what, static_cast<int64_t>(start_)}));
}

char TParser::NextToken() {
  const size_t n = text_.size();
  while (pos_ < n && IsBlank(text_[pos_])) ++pos_;
  start_ = pos_;
  string_.clear();
  if (pos_ >= n) return token_ = toEOF;
  const char c = text_[pos_];
  if (IsLetter(c)) {
    while (pos_ < n && (IsLetter(text_[pos_]) || IsDigit(text_[pos_]))) ++pos_;
    return token_ = toSymbol;
  }
  if (c == '\'' || c == '#') {
    ReadString();
    return token_ = toString;
  }
  if (c == '$' && pos_ + 1 < n && IsHexDigit(text_[pos_ + 1])) {
    ++pos_;
    while (pos_ < n && IsHexDigit(text_[pos_])) ++pos_;
    return token_ = toInteger;
  }
  if (IsDigit(c) || (c == '-' && pos_ + 1 < n && IsDigit(text_[pos_ + 1]))) {
    ++pos_;
    while (pos_ < n && IsDigit(text_[pos_])) ++pos_;
    token_ = toInteger;
    // A point needs a digit after it: "1.5" is one float, "1." is the integer 1 and then '.'.
    if (pos_ + 1 < n && text_[pos_] == '.' && IsDigit(text_[pos_ + 1])) {
      pos_ += 2;
      while (pos_ < n && IsDigit(text_[pos_])) ++pos_;
      token_ = toFloat;
    }
    if (pos_ < n && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      // Looks ahead in e so that pos_ moves only for a complete exponent: "2e3" is a float, "2e"
      // is the integer 2 and then the symbol e.
      size_t e = pos_ + 1;
      if (e < n && (text_[e] == '+' || text_[e] == '-')) ++e;
      if (e < n && IsDigit(text_[e])) {
        pos_ = e;
        while (pos_ < n && IsDigit(text_[pos_])) ++pos_;
        token_ = toFloat;
      }
    }
    return token_;
  }
  ++pos_;
  return token_ = c;
}

void TParser::ReadString() {
  const size_t n = text_.size();
  for (;;) {
    if (pos_ < n && text_[pos_] == '\'') {
      ++pos_;
      for (;;) {
        if (pos_ >= n) Fail("Unterminated string");
        if (text_[pos_] == '\'') {
          if (pos_ + 1 < n && text_[pos_ + 1] == '\'') {
            string_ += '\'';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        string_ += text_[pos_++];
      }
    } else if (pos_ < n && text_[pos_] == '#') {
      ++pos_;
      unsigned code = 0;
      const size_t digits = pos_;
      if (pos_ < n && text_[pos_] == '$') {
        ++pos_;
        // Stopping once code passes 255 prevents overflow: #$FFF goes 15, 255, 4095 and is then
        // rejected below.
        while (pos_ < n && IsHexDigit(text_[pos_]) && code <= 0xFF) {
          const char h = text_[pos_++];
          // Setting bit 0x20 lower-cases a letter, so 'B' becomes 'b' and gives 1 + 10 = 11.
          code = code * 16 + static_cast<unsigned>(IsDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
        }
      } else {
        while (pos_ < n && IsDigit(text_[pos_]) && code <= 0xFF)
          code = code * 10 + static_cast<unsigned>(text_[pos_++] - '0');
      }
      if (pos_ == digits || (pos_ == digits + 1 && text_[digits] == '$')) Fail("Invalid character code");
      if (code > 0xFF) Fail("Character code out of range");
      string_ += static_cast<char>(code);
    } else {
      return;
    }
  }
}

std::string_view TParser::TokenString() const {
  // This view points into string_, which the next NextToken clears; the other views point into the
  // caller's text.
  if (token_ == toString) return string_;
  return text_.substr(start_, pos_ - start_);
}

int64_t TParser::TokenInt() const {
  int64_t value = 0;
  // A float token fails here even when its value is whole, as in 2e3.
  if (token_ != toInteger || !rtl::TryStrToInt64(TokenString(), value)) Fail("Invalid integer");
  return value;
}

bool TParser::TokenSymbolIs(std::string_view symbol) const {
  return token_ == toSymbol && rtl::SameText(TokenString(), symbol);
}

}  // namespace classes
