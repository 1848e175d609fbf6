// TFont: the platform font object as the canvas uses it: face name, size in points (or height in pixels), bold,
// character set and colour. Sizes turn into pixels at the screen's 96 pixels per inch. Only the description lives
// here; faces are found and rendered by the text engine (textengine.h).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gfx/color.h"
#include "platform/rtl/ansistring.h"

namespace gfx {

inline constexpr int kPixelsPerInch = 96;

// Character sets of the platform's fonts (the ones this system meets).
inline constexpr uint8_t ANSI_CHARSET = 0;
inline constexpr uint8_t DEFAULT_CHARSET = 1;
inline constexpr uint8_t SYMBOL_CHARSET = 2;
inline constexpr uint8_t BALTIC_CHARSET = 186;
inline constexpr uint8_t RUSSIAN_CHARSET = 204;
inline constexpr uint8_t EASTEUROPE_CHARSET = 238;

// The code page of 8-bit text in a font of this character set: 204 Windows-1251, 238 Windows-1250, 186
// Windows-1257, 161 Windows-1253, 162 Windows-1254, 163 Windows-1258, 177 Windows-1255, 178 Windows-1256, 222
// Windows-874; 0 (the system code page) for every other set, ANSI_CHARSET and DEFAULT_CHARSET included.
int CodePageOfCharset(uint8_t charset);

// a * b / c rounded half away from zero, as the platform scales sizes; 0 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

class TFont {
 public:
  TFont() = default;
  TFont(const TFont& other) { Assign(other); }
  TFont& operator=(const TFont& other) {
    Assign(other);
    return *this;
  }

  // Copies the description and tells the change listener once; the listener itself is not copied.
  void Assign(const TFont& other);

  const rtl::AnsiString& Name() const { return name_; }
  void SetName(const rtl::AnsiString& name);
  // Points; the height in pixels is -MulDiv(size, 96, 72).
  int32_t Size() const { return -MulDiv(height_, 72, kPixelsPerInch); }
  void SetSize(int32_t points) { SetHeight(-MulDiv(points, kPixelsPerInch, 72)); }
  // Pixels: a negative height is the em height (character height without internal leading), a positive one the
  // cell height (ascent plus descent), 0 the default 8 points.
  int32_t Height() const { return height_; }
  void SetHeight(int32_t pixels);
  bool Bold() const { return bold_; }
  void SetBold(bool bold);
  uint8_t Charset() const { return charset_; }
  void SetCharset(uint8_t charset);
  TColor Color() const { return color_; }
  void SetColor(TColor color);

  // Called after every change of the description.
  std::function<void()> OnChange;

  friend bool SameLook(const TFont& a, const TFont& b) {
    return a.name_ == b.name_ && a.height_ == b.height_ && a.bold_ == b.bold_ && a.charset_ == b.charset_;
  }

 private:
  void Changed() {
    if (OnChange) OnChange();
  }

  rtl::AnsiString name_ = "MS Sans Serif";
  int32_t height_ = -11;  // 8 points
  bool bold_ = false;
  uint8_t charset_ = DEFAULT_CHARSET;
  TColor color_ = clBlack;
};

}  // namespace gfx
