// The text engine: measures and draws 8-bit text in a TFont with FreeType, as the platform's font engine does. On
// Windows it is GDI itself (textengine_win32.cpp): the font made from face, height, bold and character set, the
// text drawn into a DIB section and blended in the same way; what follows about faces and hinting is FreeType's.
//
// Text is in the code page of the font's character set (CodePageOfCharset; the system code page for 0 and 1) and
// is turned into Unicode before glyph lookup; bytes or characters the face lacks draw its default glyph. Faces come
// from ResolveFace (bold uses the family's bold file, or emboldens the regular one when the family has none).
// Sizes are pixels at 96 per inch.
// Metrics follow the platform: the extent's width is the sum of the hinted glyph advances (no kerning), its height
// ascent plus descent, both taken from the face's Windows ascent and descent, rounded up. The cell of a text drawn
// at (x, y) is the rectangle from (x, y) of that extent, with the baseline at y + ascent; as on the platform, ink
// above the ascent or below the descent is cut off, while ink left of the first advance or right of the last (a
// glyph's overhang) is drawn.
// Glyphs are hinted lightly (outlines snap to whole pixels vertically only), antialiased (256 coverage levels) and
// blended onto the bitmap in the font's colour.
// Every call takes the text engine's lock (textlock.h): any thread may measure and draw.
#pragma once

#include <string_view>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"

namespace gfx {

struct TextMetrics {
  int32_t width = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
};

// The extent of the text. Without any installed font the width is half the em height per character and the height
// the em height; nothing is drawn then.
TextMetrics MeasureText(const TFont& font, std::string_view text);
inline TSize TextExtent(const TFont& font, std::string_view text) {
  TextMetrics m = MeasureText(font, text);
  return {m.width, m.ascent + m.descent};
}

// Whether a face can be had for the font: an installed file for its name and weight (ResolveFace) that FreeType
// opens. Without one MeasureText answers the stand-in extent above and DrawText draws nothing.
bool FontAvailable(const TFont& font);

// Draws the text with its cell's top-left corner at (x, y), only inside the pieces of `clip` (disjoint rectangles,
// already cut to the bitmap). Returns the width drawn (the extent's width).
int32_t DrawText(TBitmap& target, const TFont& font, int32_t x, int32_t y, std::string_view text,
                 const std::vector<TRect>& clip);

// The graphics platform's unload step: frees the faces, their glyphs and FreeType's library, and the face settings
// with our fontconfig configuration (fontresolver.h). The next measure or draw starts afresh.
void ReleaseTextEngine();

}  // namespace gfx
