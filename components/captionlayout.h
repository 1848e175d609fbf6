// The caption layout of the touch-screen buttons: a caption broken into at most ten lines that fit a box, by words
// or, failing that, by characters, in a fixed font kind or in the largest kind of an automatic family that fits.
//
// The layout only measures; the caller owns the font. A kind's lines "fit" a box H high when (line height + 1) x N
// is at most H and N is at most 10.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace components {

inline constexpr int kMaxCaptionLines = 10;

// One caption line: its start in the caption (1-based) and its length.
struct TLineSpan {
  int32_t start = 0;
  int32_t length = 0;
  friend bool operator==(const TLineSpan&, const TLineSpan&) = default;
};

struct TCaptionLines {
  std::array<TLineSpan, kMaxCaptionLines> spans{};
  int32_t count = 0;
};

// What the layout needs of the fonts, by font kind (a TFontType value): the nominal line height and the width of
// a text.
struct TCaptionFonts {
  std::function<int32_t(int kind)> lineHeight;
  std::function<int32_t(int kind, std::string_view text)> width;
};

// A font family's kinds from the first (smallest) to the last (largest), and its automatic kind.
struct TFontFamily {
  int first;
  int last;
  int automatic;
};

bool LinesFit(int32_t lineHeight, int32_t lines, int32_t boxHeight);

// Paragraphs at each line feed or carriage return (a carriage return and a line feed next to each other are one
// break); a paragraph of spaces and tabs only is one empty line; otherwise lines take words while the text from the
// line's start to just before the next space is narrower than `boxWidth`, and the space ends the line. False at once
// when not even a line's first word is narrower, or at an eleventh line; once the lines no longer fit the height,
// the rest of that paragraph is skipped. True when the lines recorded at the end fit.
bool WordLayout(std::string_view text, int kind, int32_t boxWidth, int32_t boxHeight, const TCaptionFonts& fonts,
                TCaptionLines& lines);
// Line breaks count as characters: each line takes the longest run narrower than `boxWidth` from where the last
// ended, until not even one character fits, the text ends, or as many lines are made as fit `boxHeight` (at least
// one, at most ten): lines beyond the height would be drawn over each other in their shared bands.
void CharacterLayout(std::string_view text, int kind, int32_t boxWidth, int32_t boxHeight, const TCaptionFonts& fonts,
                     TCaptionLines& lines);

// The whole layout of a caption in a box, as the button makes it. A kind that is not automatic is used as it is:
// the word layout, else the character layout. An automatic kind tries its family from the last kind down: a kind
// whose estimate of lines (each part between line feeds: its width divided by the box width, plus one) fits is
// remembered (the first such) and its word layout is tried; the first that fits is taken. Past the first kind the
// character layout is made in the remembered kind, or in the first kind when none was. Answers the kind the caption
// is laid out in; `lines` is empty when the box has no width or no height (the kind is then `kind` unchanged).
int LayoutCaption(std::string_view text, int kind, int32_t boxWidth, int32_t boxHeight, const TCaptionFonts& fonts,
                  const TFontFamily& proportional, const TFontFamily& fixed, TCaptionLines& lines);

}  // namespace components
