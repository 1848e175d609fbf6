/*
 * Breaks a caption into at most ten line spans for a box and, for an automatic kind, picks the
 * font kind to draw it in. LayoutCaption tries an automatic family from its last kind down: an
 * estimate screens each kind, then WordLayout must place the whole text. When no kind passes, or a
 * fixed kind fails by words, CharacterLayout cuts the text wherever the width runs out and may
 * drop the tail. Text is measured solely through the caller's TCaptionFonts.
 */
#include "components/captionlayout.h"

#include <algorithm>

namespace components {

// Each line takes one pixel beyond its height: two lines of height 20 need 42 pixels.
bool LinesFit(int32_t lineHeight, int32_t lines, int32_t boxHeight) {
  return lines <= kMaxCaptionLines && int64_t{lineHeight + 1} * lines <= boxHeight;
}

namespace {

bool IsBlank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t') return false;
  return true;
}

// Records a line; false when it would be the eleventh.
bool Record(TCaptionLines& lines, size_t start, size_t length) {
  if (lines.count >= kMaxCaptionLines) return false;
  // Spans count from 1, so a reader subtracts one from start before indexing the text.
  lines.spans[static_cast<size_t>(lines.count++)] = {static_cast<int32_t>(start + 1), static_cast<int32_t>(length)};
  return true;
}

// Lays out one paragraph that starts at `offset` in the caption; false when the layout fails.
bool LayOutParagraph(std::string_view para, size_t offset, int kind, int32_t boxWidth, int32_t boxHeight,
                     const TCaptionFonts& fonts, TCaptionLines& lines) {
  // An empty paragraph counts as blank too, so consecutive line feeds keep an empty line between
  // them.
  if (IsBlank(para)) return Record(lines, offset, 0);
  const int32_t lineHeight = fonts.lineHeight(kind);
  size_t start = 0;
  while (start < para.size()) {
    // The line ends before the farthest space (or the paragraph's end) up to which the text is narrower than the box.
    size_t end = std::string_view::npos;
    for (size_t from = start;;) {
      size_t space = para.find(' ', from);
      if (space == std::string_view::npos) space = para.size();
      if (fonts.width(kind, para.substr(start, space - start)) >= boxWidth) break;
      end = space;
      if (space == para.size()) break;
      from = space + 1;
    }
    // Not even the first word is narrower than the box, so breaking at spaces cannot work in this
    // kind.
    if (end == std::string_view::npos) return false;
    if (!Record(lines, offset + start, end - start)) return false;
    // The line that overflowed stays counted, which makes WordLayout's final LinesFit fail.
    if (!LinesFit(lineHeight, lines.count, boxHeight)) break;  // the rest of this paragraph cannot show
    start = end + 1;
  }
  return true;
}

}  // namespace

bool WordLayout(std::string_view text, int kind, int32_t boxWidth, int32_t boxHeight, const TCaptionFonts& fonts,
                TCaptionLines& lines) {
  lines = {};
  size_t start = 0;
  for (;;) {
    size_t stop = text.find_first_of("\r\n", start);
    if (stop == std::string_view::npos) stop = text.size();
    if (!LayOutParagraph(text.substr(start, stop - start), start, kind, boxWidth, boxHeight, fonts, lines))
      return false;
    if (stop == text.size()) break;
    start = stop + 1;
    // Two different break characters in a row are one break, so "\r\n" ends one line while "\n\n"
    // leaves an empty one.
    if (start < text.size() && text[start] != text[stop] && (text[start] == '\r' || text[start] == '\n')) ++start;
  }
  return LinesFit(fonts.lineHeight(kind), lines.count, boxHeight);
}

void CharacterLayout(std::string_view text, int kind, int32_t boxWidth, int32_t boxHeight, const TCaptionFonts& fonts,
                     TCaptionLines& lines) {
  lines = {};
  // A box 50 high with line height 20 holds 50 / 21 = 2 lines; a box too low for one still gets
  // one.
  const int32_t most = std::clamp<int32_t>(boxHeight / (std::max(fonts.lineHeight(kind), 0) + 1), 1, kMaxCaptionLines);
  size_t pos = 0;
  while (pos < text.size() && lines.count < most) {
    size_t length = 0;
    while (pos + length < text.size() && fonts.width(kind, text.substr(pos, length + 1)) < boxWidth) ++length;
    // Without this stop, a box narrower than one character would loop forever, since pos would not
    // advance.
    if (length == 0) break;
    Record(lines, pos, length);
    pos += length;
  }
}

namespace {

// Each part between line feeds: its width divided by the box width, plus one.
int32_t EstimateLines(std::string_view text, int kind, int32_t boxWidth, const TCaptionFonts& fonts) {
  // A part 250 wide in a box of 100 counts 250 / 100 + 1 = 3 lines. The box width must not be
  // zero.
  int64_t lines = 0;
  size_t start = 0;
  for (;;) {
    size_t stop = text.find('\n', start);
    if (stop == std::string_view::npos) stop = text.size();
    lines += fonts.width(kind, text.substr(start, stop - start)) / boxWidth + 1;
    if (stop == text.size() || lines > kMaxCaptionLines) break;
    start = stop + 1;
  }
  return static_cast<int32_t>(lines);
}

}  // namespace

int LayoutCaption(std::string_view text, int kind, int32_t boxWidth, int32_t boxHeight, const TCaptionFonts& fonts,
                  const TFontFamily& proportional, const TFontFamily& fixed, TCaptionLines& lines) {
  lines = {};
  if (boxWidth <= 0 || boxHeight <= 0) return kind;
  const TFontFamily* family = kind == proportional.automatic ? &proportional
                              : kind == fixed.automatic      ? &fixed
                                                             : nullptr;
  if (!family) {
    if (!WordLayout(text, kind, boxWidth, boxHeight, fonts, lines))
      CharacterLayout(text, kind, boxWidth, boxHeight, fonts, lines);
    return kind;
  }
  int remembered = -1;
  for (int k = family->last;; --k) {
    if (LinesFit(fonts.lineHeight(k), EstimateLines(text, k, boxWidth, fonts), boxHeight)) {
      // The largest kind that passed the estimate is kept for the character fallback.
      if (remembered < 0) remembered = k;
      if (WordLayout(text, k, boxWidth, boxHeight, fonts, lines)) return k;
    }
    if (k <= family->first) {
      int chosen = remembered >= 0 ? remembered : family->first;
      CharacterLayout(text, chosen, boxWidth, boxHeight, fonts, lines);
      return chosen;
    }
  }
}

}  // namespace components
