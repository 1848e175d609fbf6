/*
 * Holds the font description's setters and the arithmetic behind its sizes. The setters notify the
 * listener only when a value really changes, while assigning from another font notifies even if
 * both are equal.
 */
#include "platform/gfx/font.h"

#include <cstdlib>

namespace gfx {

int CodePageOfCharset(uint8_t charset) {
  switch (charset) {
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case BALTIC_CHARSET: return 1257;
    case RUSSIAN_CHARSET: return 1251;
    case 222: return 874;
    case EASTEUROPE_CHARSET: return 1250;
    default: return 0;
  }
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  int64_t n = static_cast<int64_t>(a) * b;
  bool negative = (n < 0) != (c < 0);
  int64_t an = std::llabs(n), ac = std::llabs(static_cast<int64_t>(c));
  // Adding half the divisor to magnitudes rounds halves away from zero: 8 points give (768 + 36) /
  // 72 = 11 pixels.
  int64_t q = (an + ac / 2) / ac;
  return static_cast<int32_t>(negative ? -q : q);
}

void TFont::Assign(const TFont& other) {
  if (this == &other) return;
  name_ = other.name_;
  height_ = other.height_;
  bold_ = other.bold_;
  charset_ = other.charset_;
  color_ = other.color_;
  Changed();
}

void TFont::SetName(const rtl::AnsiString& name) {
  if (name == name_) return;
  name_ = name;
  Changed();
}

void TFont::SetHeight(int32_t pixels) {
  // Replaced before the comparison, so 0 on a font already at -11 stays silent.
  if (pixels == 0) pixels = -11;
  if (pixels == height_) return;
  height_ = pixels;
  Changed();
}

void TFont::SetBold(bool bold) {
  if (bold == bold_) return;
  bold_ = bold;
  Changed();
}

void TFont::SetCharset(uint8_t charset) {
  if (charset == charset_) return;
  charset_ = charset;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

}  // namespace gfx
