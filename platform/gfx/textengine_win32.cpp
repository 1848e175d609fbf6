// The text engine on Windows: GDI fonts and text output into a DIB section. The text is drawn white on black into a
// 32-bit DIB section of the text's cell (with room for overhangs on both sides); the grey levels of GDI's
// antialiased output are the coverage with which the font's colour is blended onto the bitmap, inside the clip.
#include "platform/gfx/textengine.h"
#include "platform/gfx/textlock.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/neverdestroyed.h"

// After the graphics headers: windows.h defines some of their names (GetRValue, ANSI_CHARSET) as macros.
#include <windows.h>
// USER32's DrawText macro would rename our DrawText.
#undef DrawText

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

namespace gfx {

std::recursive_mutex& TextLock() {
  static std::recursive_mutex lock;
  return lock;
}

namespace {

constexpr int32_t kMaxPixelSize = 1024;
constexpr size_t kMaxCachedFonts = 64;

std::wstring Wide(std::string_view text, int codePage) {
  const std::u16string wide = rtl::DecodeToUtf16(text, codePage);
  return std::wstring(wide.begin(), wide.end());
}

// One memory device context and the fonts made so far. Guarded by the text engine's lock.
class Engine {
 public:
  Engine() : dc_(CreateCompatibleDC(nullptr)) {}
  ~Engine() {
    if (dc_) DeleteDC(dc_);
    for (auto& [key, font] : fonts_) DeleteObject(font);
    if (section_) DeleteObject(section_);
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  HDC Dc() const { return dc_; }

  // A 32-bit top-down section of at least the size, selected into the context, kept for the next texts (making one
  // for each text costs more than drawing it); its pixels and row length in pixels. Null when none can be made.
  uint32_t* Section(int32_t width, int32_t height, int32_t& stride) {
    if (!section_ || width > sectionWidth_ || height > sectionHeight_) {
      const int32_t w = std::max(width, sectionWidth_), h = std::max(height, sectionHeight_);
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      info.bmiHeader.biWidth = w;
      info.bmiHeader.biHeight = -h;  // top row first
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      void* bits = nullptr;
      HBITMAP made = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      if (!made || !bits) {
        if (made) DeleteObject(made);
        return nullptr;
      }
      SelectObject(dc_, made);
      if (section_) DeleteObject(section_);
      section_ = made;
      bits_ = static_cast<uint32_t*>(bits);
      sectionWidth_ = w;
      sectionHeight_ = h;
    }
    stride = sectionWidth_;
    return bits_;
  }

  // Selects the font into the context; false when GDI has none.
  bool Select(const TFont& font) {
    if (!dc_) return false;
    const int32_t height = std::clamp(font.Height(), -kMaxPixelSize, kMaxPixelSize);
    auto key = std::make_tuple(rtl::AnsiUpperCase(font.Name().View()).ToStd(), height, font.Bold(), font.Charset());
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
      if (fonts_.size() >= kMaxCachedFonts) {
        SelectObject(dc_, GetStockObject(SYSTEM_FONT));
        for (auto& [k, f] : fonts_) DeleteObject(f);
        fonts_.clear();
      }
      std::wstring face = Wide(font.Name().View(), 0);
      if (face.size() >= LF_FACESIZE) face.resize(LF_FACESIZE - 1);
      LOGFONTW description{};
      description.lfHeight = height;
      description.lfWeight = font.Bold() ? FW_BOLD : FW_NORMAL;
      description.lfCharSet = font.Charset();
      description.lfOutPrecision = OUT_TT_PRECIS;
      description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
      description.lfQuality = ANTIALIASED_QUALITY;
      description.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
      std::memcpy(description.lfFaceName, face.c_str(), (face.size() + 1) * sizeof(wchar_t));
      HFONT made = CreateFontIndirectW(&description);
      if (!made) return false;
      it = fonts_.emplace(key, made).first;
    }
    return SelectObject(dc_, it->second) != nullptr;
  }

 private:
  HDC dc_;
  std::map<std::tuple<std::string, int32_t, bool, uint8_t>, HFONT> fonts_;
  HBITMAP section_ = nullptr;
  uint32_t* bits_ = nullptr;
  int32_t sectionWidth_ = 0, sectionHeight_ = 0;
};

// Made on first use and freed by ReleaseTextEngine, never by an exit handler.
constinit rtl::ReleasedAtUnload<Engine> gEngine;

int32_t EmHeightOf(const TFont& font) {
  return std::clamp(font.Height() < 0 ? -font.Height() : font.Height(), 1, kMaxPixelSize);
}

TextMetrics Fallback(const TFont& font, size_t characters) {
  const int32_t em = EmHeightOf(font);
  return {static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(characters) * (em / 2), INT32_MAX)), em, 0};
}

// With the font selected.
TextMetrics Measure(HDC dc, const std::wstring& text) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SIZE extent{};
  if (!text.empty()) GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  return {static_cast<int32_t>(extent.cx), static_cast<int32_t>(tm.tmAscent), static_cast<int32_t>(tm.tmDescent)};
}

// Blends one coverage row segment onto a pixel row in the colour (b, g, r).
void BlendSpan(uint8_t* d, int bpp, const uint32_t* coverage, int32_t count, const uint8_t bgr[3]) {
  for (int32_t i = 0; i < count; ++i, d += bpp) {
    const uint32_t p = coverage[i];
    const unsigned a = std::max({p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF});
    if (a == 0) continue;
    if (a == 255) {
      d[0] = bgr[0], d[1] = bgr[1], d[2] = bgr[2];
      continue;
    }
    for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>((bgr[k] * a + d[k] * (255 - a) + 127) / 255);
  }
}

}  // namespace

void ReleaseTextEngine() {
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  gEngine.Release();
}

// GDI's font mapper answers every description with some installed face.
bool FontAvailable(const TFont& font) {
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  return gEngine->Select(font);
}

TextMetrics MeasureText(const TFont& font, std::string_view text) {
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  Engine& engine = *gEngine;
  if (!engine.Select(font)) return Fallback(font, text.size());
  return Measure(engine.Dc(), Wide(text, CodePageOfCharset(font.Charset())));
}

int32_t DrawText(TBitmap& target, const TFont& font, int32_t x, int32_t y, std::string_view text,
                 const std::vector<TRect>& clip) {
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  Engine& engine = *gEngine;
  if (!engine.Select(font)) return Fallback(font, text.size()).width;
  const std::wstring wide = Wide(text, CodePageOfCharset(font.Charset()));
  const TextMetrics m = Measure(engine.Dc(), wide);
  // Ink may reach past the first and the last advance (overhangs): the section has an em of room on either side.
  const int64_t margin = EmHeightOf(font);
  const int64_t left = int64_t{x} - margin, top = y;
  const int64_t width = m.width + 2 * margin, height = int64_t{m.ascent} + m.descent;
  if (wide.empty() || height <= 0) return m.width;

  // Only the part of the section that some clip piece shows is made and drawn.
  int64_t showLeft = INT64_MAX, showTop = INT64_MAX, showRight = INT64_MIN, showBottom = INT64_MIN;
  for (const TRect& piece : clip) {
    const int64_t l = std::max<int64_t>(left, piece.left), r = std::min<int64_t>(left + width, piece.right);
    const int64_t t = std::max<int64_t>(top, piece.top), b = std::min<int64_t>(top + height, piece.bottom);
    if (l >= r || t >= b) continue;
    showLeft = std::min(showLeft, l), showRight = std::max(showRight, r);
    showTop = std::min(showTop, t), showBottom = std::max(showBottom, b);
  }
  if (showLeft >= showRight || showTop >= showBottom) return m.width;

  const int32_t sectionWidth = static_cast<int32_t>(showRight - showLeft);
  const int32_t sectionHeight = static_cast<int32_t>(showBottom - showTop);
  int32_t stride = 0;
  uint32_t* bits = engine.Section(sectionWidth, sectionHeight, stride);
  if (!bits) throw rtl::EOutOfMemory();
  for (int32_t row = 0; row < sectionHeight; ++row)
    std::memset(bits + static_cast<size_t>(row) * stride, 0, static_cast<size_t>(sectionWidth) * 4);
  SetBkMode(engine.Dc(), TRANSPARENT);
  SetTextColor(engine.Dc(), RGB(255, 255, 255));
  SetTextAlign(engine.Dc(), TA_LEFT | TA_TOP | TA_NOUPDATECP);
  TextOutW(engine.Dc(), static_cast<int>(x - showLeft), static_cast<int>(top - showTop), wide.c_str(),
           static_cast<int>(wide.size()));
  GdiFlush();

  const TColor color = font.Color();
  const uint8_t bgr[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
  const int bpp = target.BytesPerPixel();
  const auto* coverage = static_cast<const uint32_t*>(bits);
  for (const TRect& piece : clip) {
    const int64_t l = std::max<int64_t>(showLeft, piece.left), r = std::min<int64_t>(showRight, piece.right);
    const int64_t t = std::max<int64_t>(showTop, piece.top), b = std::min<int64_t>(showBottom, piece.bottom);
    for (int64_t row = t; row < b && l < r; ++row) {
      const uint32_t* cov = coverage + (row - showTop) * stride + (l - showLeft);
      BlendSpan(target.ScanLine(static_cast<int32_t>(row)) + l * bpp, bpp, cov, static_cast<int32_t>(r - l), bgr);
    }
  }
  return m.width;
}

}  // namespace gfx
