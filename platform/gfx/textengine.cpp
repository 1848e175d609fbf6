#include "platform/gfx/textengine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/gfx/fontresolver.h"
#include "platform/gfx/textlock.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/neverdestroyed.h"

namespace gfx {

std::recursive_mutex& TextLock() {
  static std::recursive_mutex lock;
  return lock;
}

namespace {

constexpr int32_t kMaxPixelSize = 1024;
// FreeType's default TrueType interpreter with light hinting (fontconfig's default style): outlines snap to whole
// pixels vertically only, so stems keep their designed weight and small glyphs their shape. Hinting in both
// directions, as the older interpreter does, fills counters of small bold digits and makes them lighter than the
// regular weight.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;
constexpr size_t kMaxCachedFaces = 64;

struct Glyph {
  int32_t left = 0;  // from the pen position to the first column
  int32_t top = 0;   // from the baseline up to the first row
  int32_t width = 0;
  int32_t rows = 0;
  int32_t advance = 0;
  std::vector<uint8_t> coverage;  // rows * width, 0 = no ink, 255 = full
  // The same coverage with each value three times over, as the bytes of a 24-bit row take it.
  std::vector<uint8_t> coverage3;
};

// One face file at one pixel size, with the glyphs rendered so far.
class SizedFace {
 public:
  SizedFace(FT_Face face, bool embolden) : face_(face), embolden_(embolden) {}
  ~SizedFace() { FT_Done_Face(face_); }
  SizedFace(const SizedFace&) = delete;
  SizedFace& operator=(const SizedFace&) = delete;

  // Sets the em height and derives the cell metrics.
  void SetEmHeight(int32_t ppem) {
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(ppem));
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    if (os2 && face_->units_per_EM > 0 && os2->usWinAscent + os2->usWinDescent > 0) {
      ascent_ = static_cast<int32_t>((int64_t{os2->usWinAscent} * ppem + face_->units_per_EM - 1) / face_->units_per_EM);
      descent_ =
          static_cast<int32_t>((int64_t{os2->usWinDescent} * ppem + face_->units_per_EM - 1) / face_->units_per_EM);
    } else {
      ascent_ = static_cast<int32_t>((face_->size->metrics.ascender + 63) >> 6);
      descent_ = static_cast<int32_t>((-face_->size->metrics.descender + 63) >> 6);
    }
  }
  // The em height whose cell (ascent plus descent) is `cell` pixels.
  int32_t EmForCell(int32_t cell) const {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    int64_t units = os2 ? os2->usWinAscent + os2->usWinDescent : face_->ascender - face_->descender;
    if (units <= 0 || face_->units_per_EM == 0) return cell;
    return static_cast<int32_t>(std::max<int64_t>(1, cell * int64_t{face_->units_per_EM} / units));
  }

  int32_t Ascent() const { return ascent_; }
  int32_t Descent() const { return descent_; }

  const Glyph& GlyphFor(char32_t code) {
    FT_UInt index = FT_Get_Char_Index(face_, code);
    auto it = glyphs_.find(index);
    if (it != glyphs_.end()) return it->second;
    return glyphs_.emplace(index, Render(index)).first->second;
  }

 private:
  Glyph Render(FT_UInt index) {
    Glyph g;
    if (FT_Load_Glyph(face_, index, kLoadFlags) != 0) return g;
    FT_GlyphSlot slot = face_->glyph;
    if (embolden_) FT_GlyphSlot_Embolden(slot);
    g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& b = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int32_t>(b.width);
    g.rows = static_cast<int32_t>(b.rows);
    g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
    for (int32_t r = 0; r < g.rows; ++r) {
      const unsigned char* src = b.buffer + static_cast<ptrdiff_t>(r) * b.pitch;
      uint8_t* dst = g.coverage.data() + static_cast<size_t>(r) * g.width;
      for (int32_t c = 0; c < g.width; ++c) {
        if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
          dst[c] = (src[c >> 3] >> (7 - (c & 7))) & 1 ? 255 : 0;
        } else if (b.pixel_mode == FT_PIXEL_MODE_GRAY) {
          dst[c] = static_cast<uint8_t>(b.num_grays == 256 ? src[c] : src[c] * 255 / std::max(1, b.num_grays - 1));
        }
      }
    }
    g.coverage3.resize(g.coverage.size() * 3);
    for (size_t i = 0; i < g.coverage.size(); ++i)
      g.coverage3[3 * i] = g.coverage3[3 * i + 1] = g.coverage3[3 * i + 2] = g.coverage[i];
    return g;
  }

  FT_Face face_;
  bool embolden_;
  int32_t ascent_ = 0;
  int32_t descent_ = 0;
  std::unordered_map<FT_UInt, Glyph> glyphs_;
};

class Engine {
 public:
  Engine() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~Engine() {
    faces_.clear();
    if (library_) FT_Done_FreeType(library_);
  }

  // The sized face for a font, or null when no font can be had. Call with the lock held.
  SizedFace* FaceFor(const TFont& font) {
    if (!library_) return nullptr;
    FontFace file = ResolveFace(font.Name().View(), font.Bold());
    if (file.path.empty()) return nullptr;
    bool embolden = font.Bold() && !file.bold;
    auto key = std::make_tuple(file.path, file.index, font.Height(), embolden);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
    if (faces_.size() >= kMaxCachedFaces) faces_.clear();
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file.path.c_str(), file.index, &face) != 0) return nullptr;
    auto sized = std::make_unique<SizedFace>(face, embolden);
    int32_t ppem = font.Height() < 0 ? -font.Height() : sized->EmForCell(font.Height());
    sized->SetEmHeight(std::clamp(ppem, 1, kMaxPixelSize));
    return faces_.emplace(key, std::move(sized)).first->second.get();
  }

 private:
  FT_Library library_ = nullptr;
  std::map<std::tuple<std::string, int, int32_t, bool>, std::unique_ptr<SizedFace>> faces_;
};

// Made on first use and freed by ReleaseTextEngine, never by an exit handler. Guarded by the text engine's lock.
constinit rtl::ReleasedAtUnload<Engine> gEngine;

Engine& TheEngine() { return *gEngine; }

int32_t EmHeightOf(const TFont& font) {
  return std::clamp(font.Height() < 0 ? -font.Height() : font.Height(), 1, kMaxPixelSize);
}

// One blended byte: (c * a + d * (255 - a)) / 255 rounded to the nearest, without a division.
inline uint8_t Blend(unsigned c, unsigned d, unsigned a) {
  const unsigned x = c * a + d * (255 - a) + 128;
  return static_cast<uint8_t>((x + (x >> 8)) >> 8);
}

// Blends `n` bytes of a 24-bit row with their coverage bytes `a` in the colours of `pattern`, 48 bytes of blue,
// green, red over and over (the row's first byte a blue one). Sixteen bytes at a time where the processor has
// SSE2; stretches without ink are skipped.
void BlendRow24(uint8_t* d, const uint8_t* a, const uint8_t* pattern, size_t n) {
  size_t k = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
  for (; k + 16 <= n; k += 16) {
    const __m128i av = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(av, zero)) == 0xFFFF) continue;
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
    const __m128i cv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern + k % 48));
    const auto blend = [&](__m128i c16, __m128i d16, __m128i a16) {
      __m128i x = _mm_add_epi16(_mm_mullo_epi16(c16, a16), _mm_mullo_epi16(d16, _mm_sub_epi16(full, a16)));
      x = _mm_add_epi16(x, half);
      return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    const __m128i low = blend(_mm_unpacklo_epi8(cv, zero), _mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(av, zero));
    const __m128i high = blend(_mm_unpackhi_epi8(cv, zero), _mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(av, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), _mm_packus_epi16(low, high));
  }
#endif
  for (; k < n; ++k)
    if (a[k] != 0) d[k] = Blend(pattern[k % 48], d[k], a[k]);
}

// Blends one coverage row segment onto a pixel row in the colour (b, g, r).
void BlendSpan(uint8_t* d, int bpp, const uint8_t* coverage, int32_t count, const uint8_t bgr[3]) {
  for (int32_t i = 0; i < count; ++i, d += bpp) {
    unsigned a = coverage[i];
    if (a == 0) continue;
    if (a == 255) {
      d[0] = bgr[0], d[1] = bgr[1], d[2] = bgr[2];
      continue;
    }
    for (int k = 0; k < 3; ++k) d[k] = Blend(bgr[k], d[k], a);
  }
}

}  // namespace

void ReleaseTextEngine() {
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  gEngine.Release();
  ReleaseFaceSettings();
}

bool FontAvailable(const TFont& font) {
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  return TheEngine().FaceFor(font) != nullptr;
}

TextMetrics MeasureText(const TFont& font, std::string_view text) {
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  SizedFace* face = TheEngine().FaceFor(font);
  if (!face) {
    int32_t em = EmHeightOf(font);
    return {static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(text.size()) * (em / 2), INT32_MAX)), em, 0};
  }
  int64_t width = 0;
  for (char32_t code : rtl::DecodeCodePage(text, CodePageOfCharset(font.Charset())))
    width += face->GlyphFor(code).advance;
  return {static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX)), face->Ascent(), face->Descent()};
}

int32_t DrawText(TBitmap& target, const TFont& font, int32_t x, int32_t y, std::string_view text,
                 const std::vector<TRect>& clip) {
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  SizedFace* face = TheEngine().FaceFor(font);
  if (!face) return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(text.size()) * (EmHeightOf(font) / 2), INT32_MAX));
  const TColor color = font.Color();
  const uint8_t bgr[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
  uint8_t pattern[48];
  for (int k = 0; k < 48; ++k) pattern[k] = bgr[k % 3];
  const int bpp = target.BytesPerPixel();
  const int64_t baseline = int64_t{y} + face->Ascent();
  const int64_t cellTop = y, cellBottom = baseline + face->Descent();
  int64_t pen = x;
  for (char32_t code : rtl::DecodeCodePage(text, CodePageOfCharset(font.Charset()))) {
    const Glyph& g = face->GlyphFor(code);
    const int64_t gx = pen + g.left, gy = baseline - g.top;
    pen += g.advance;
    if (g.coverage.empty()) continue;
    for (const TRect& piece : clip) {
      int64_t left = std::max<int64_t>(gx, piece.left), right = std::min<int64_t>(gx + g.width, piece.right);
      // Like the platform, ink above the ascent or below the descent is cut off at the text's cell.
      int64_t top = std::max<int64_t>({gy, piece.top, cellTop});
      int64_t bottom = std::min<int64_t>({gy + g.rows, piece.bottom, cellBottom});
      if (left >= right || top >= bottom) continue;
      for (int64_t row = top; row < bottom; ++row) {
        const int64_t at = (row - gy) * g.width + (left - gx);
        uint8_t* d = target.ScanLine(static_cast<int32_t>(row)) + left * bpp;
        if (bpp == 3) {
          BlendRow24(d, g.coverage3.data() + at * 3, pattern, static_cast<size_t>(right - left) * 3);
        } else {
          BlendSpan(d, bpp, g.coverage.data() + at, static_cast<int32_t>(right - left), bgr);
        }
      }
    }
  }
  return static_cast<int32_t>(std::clamp<int64_t>(pen - x, INT32_MIN, INT32_MAX));
}

}  // namespace gfx
