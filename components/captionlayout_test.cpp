#include "components/captionlayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace components {
namespace {

// The nominal line heights of the fourteen font kinds; each character is half its kind's line height (rounded up)
// wide, so that larger kinds are wider.
constexpr int32_t kLineHeights[14] = {8, 10, 11, 13, 16, 20, 24, 29, 37, 0, 13, 16, 20, 0};
const TCaptionFonts kFonts{
    [](int kind) { return kLineHeights[kind]; },
    [](int kind, std::string_view text) { return static_cast<int32_t>(text.size()) * ((kLineHeights[kind] + 1) / 2); },
};
constexpr TFontFamily kProportional{0, 8, 9};
constexpr TFontFamily kFixed{10, 12, 13};

std::vector<std::string> Texts(std::string_view text, const TCaptionLines& lines) {
  std::vector<std::string> out;
  for (int i = 0; i < lines.count; ++i) {
    const TLineSpan& s = lines.spans[static_cast<size_t>(i)];
    out.emplace_back(text.substr(static_cast<size_t>(s.start - 1), static_cast<size_t>(s.length)));
  }
  return out;
}

TEST(CaptionLayout, AutomaticKindsPickTheLargestThatFits) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* text;
    int kind;
    int32_t w, h;
    int expectedKind;
    Lines expected;
  } cases[] = {
      // A short caption: the largest proportional kind.
      {"OK", 9, 100, 50, 8, {"OK"}},
      // Two words: the largest kinds fit neither their estimate nor the height; kind 6 holds them on one line in
      // a wide box and on two lines in a narrow one.
      {"Cash out", 9, 100, 50, 6, {"Cash out"}},
      {"Cash out", 9, 60, 50, 6, {"Cash", "out"}},
      // The fixed family from its largest kind down.
      {"OK", 13, 100, 50, 12, {"OK"}},
      {"Total amount", 13, 60, 40, 11, {"Total", "amount"}},
      // Too long for every kind, and no estimate fits either: characters in the smallest kind, as many lines as
      // the height holds (two of 8 + 1 in 20).
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 9, 40, 20, 0, {"ABCDEFGHI", "JKLMNOPQR"}},
      // A word no kind can hold whole, but whose estimate fitted in kind 4 first: characters in kind 4.
      {"ABCDEFGHIJKLMN", 9, 50, 60, 4, {"ABCDEF", "GHIJKL", "MN"}},
      // A fixed kind is used as it is.
      {"Two\r\nLines", 3, 200, 100, 3, {"Two", "Lines"}},
      {"ABCDEFGHIJ", 3, 30, 100, 3, {"ABCD", "EFGH", "IJ"}},
      // A fixed 20-pixel kind in characters: two lines of 20 + 1 in 45, not three over each other; in a box lower
      // than one line, one line.
      {"ABCDEFGHIJKLMNOPQRST", 5, 60, 45, 5, {"ABCDE", "FGHIJ"}},
      {"ABCDEFGHIJKLMNOPQRST", 5, 60, 12, 5, {"ABCDE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TCaptionLines lines;
    EXPECT_EQ(LayoutCaption(c.text, c.kind, c.w, c.h, kFonts, kProportional, kFixed, lines), c.expectedKind);
    EXPECT_EQ(Texts(c.text, lines), c.expected);
  }
}

TEST(CaptionLayout, NoBoxNoLines) {
  TCaptionLines lines;
  lines.count = 3;
  EXPECT_EQ(LayoutCaption("OK", 9, 0, 50, kFonts, kProportional, kFixed, lines), 9);
  EXPECT_EQ(lines.count, 0);
  EXPECT_EQ(LayoutCaption("OK", 9, 50, 0, kFonts, kProportional, kFixed, lines), 9);
  EXPECT_EQ(lines.count, 0);
}

TEST(CaptionLayout, LineBreaksMakeParagraphs) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* text;
    Lines expected;
  } cases[] = {
      {"Two\r\nLines", {"Two", "Lines"}},  // a carriage return and a line feed together are one break
      {"Two\n\rLines", {"Two", "Lines"}},
      {"Two\nLines", {"Two", "Lines"}},
      {"Two\rLines", {"Two", "Lines"}},
      {"Two\r\n\r\nLines", {"Two", "", "Lines"}},
      {"Two\n\nLines", {"Two", "", "Lines"}},
      {"A\r\n", {"A", ""}},
      {" \t \nB", {"", "B"}},  // spaces and tabs only: one empty line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TCaptionLines lines;
    EXPECT_TRUE(WordLayout(c.text, 3, 200, 200, kFonts, lines));
    EXPECT_EQ(Texts(c.text, lines), c.expected);
  }
  // Spans point into the caption.
  TCaptionLines lines;
  ASSERT_TRUE(WordLayout("Two\r\nLines", 3, 200, 200, kFonts, lines));
  EXPECT_EQ(lines.spans[0], (TLineSpan{1, 3}));
  EXPECT_EQ(lines.spans[1], (TLineSpan{6, 5}));
}

TEST(CaptionLayout, TheEleventhLineFailsTheWordLayoutAndCharactersStopAtTen) {
  // Kind 0: 8 high, 4 wide a character; 10 pixels hold one word of one letter.
  const char* text = "a b c d e f g h i j k";
  TCaptionLines lines;
  EXPECT_FALSE(WordLayout(text, 0, 10, 200, kFonts, lines));
  EXPECT_EQ(lines.count, 10);
  EXPECT_TRUE(WordLayout("a b c d e f g h i j", 0, 10, 200, kFonts, lines));
  EXPECT_EQ(lines.count, 10);
  EXPECT_EQ(LayoutCaption(text, 0, 10, 200, kFonts, kProportional, kFixed, lines), 0);
  EXPECT_EQ(Texts(text, lines),
            (std::vector<std::string>{"a ", "b ", "c ", "d ", "e ", "f ", "g ", "h ", "i ", "j "}));
}

TEST(CaptionLayout, LinesBeyondTheHeightSkipTheRestOfTheirParagraphOnly) {
  // Kind 0 lines need 9 pixels: 18 hold two.
  const char* text = "a b c d\ne";
  TCaptionLines lines;
  EXPECT_FALSE(WordLayout(text, 0, 10, 18, kFonts, lines));
  EXPECT_EQ(Texts(text, lines), (std::vector<std::string>{"a", "b", "c", "e"}));
}

TEST(CaptionLayout, AWordNarrowerThanTheBoxOnlyStrictly) {
  TCaptionLines lines;
  // Kind 3: 7 pixels a character; "ABC" is 21.
  EXPECT_FALSE(WordLayout("ABC", 3, 21, 100, kFonts, lines));
  EXPECT_TRUE(WordLayout("ABC", 3, 22, 100, kFonts, lines));
  CharacterLayout("ABC", 3, 21, 100, kFonts, lines);
  EXPECT_EQ(Texts("ABC", lines), (std::vector<std::string>{"AB", "C"}));
  CharacterLayout("ABC", 3, 7, 100, kFonts, lines);  // not even one character
  EXPECT_EQ(lines.count, 0);
  EXPECT_TRUE(LinesFit(13, 2, 28));
  EXPECT_FALSE(LinesFit(13, 2, 27));
  EXPECT_FALSE(LinesFit(0, 11, 1000));
}

}  // namespace
}  // namespace components
