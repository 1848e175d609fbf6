#include "components/wordwrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace components {
namespace {

// Every character 10 pixels wide.
int32_t TenEach(std::string_view text) { return static_cast<int32_t>(text.size()) * 10; }

std::vector<std::string> Wrap(std::vector<std::string> lines, int32_t limit) {
  std::vector<rtl::AnsiString> in(lines.begin(), lines.end());
  std::vector<std::string> out;
  for (const auto& line : WrapLines(in, limit, TenEach)) out.push_back(line.ToStd());
  return out;
}

TEST(WordWrap, Cases) {
  using Lines = std::vector<std::string>;
  const struct {
    Lines in;
    int32_t limit;
    Lines out;
  } cases[] = {
      // Only the first word and the space after it fit: that word with its space, then the other word.
      {{"Hello world"}, 60, {"Hello ", "world"}},
      // A word one character too wide: the longest part that fits, the last character on the next line.
      {{"abcdef"}, 50, {"abcde", "f"}},
      {{"short"}, 100, {"short"}},
      {{"exact"}, 50, {"exact"}},
      {{""}, 10, {""}},
      // The last break that fits wins; the break character ends its line.
      {{"a,b,c,d"}, 40, {"a,b,", "c,d"}},
      {{"(note) text"}, 70, {"(note) ", "text"}},
      {{"one: two; three."}, 100, {"one: two; ", "three."}},
      // The last character is never a break point.
      {{"abc."}, 30, {"abc", "."}},
      // A short word, then a word that fits nowhere: cut after the word, then cut the long one by width.
      {{"a verylongword"}, 50, {"a ", "veryl", "ongwo", "rd"}},
      // Not even one character fits: one character per line all the same.
      {{"wide"}, 5, {"w", "i", "d", "e"}},
      // Lines wrap one by one.
      {{"ab cd", "", "ef"}, 30, {"ab ", "cd", "", "ef"}},
      // Characters that are no break points.
      {{"a-b/c_d"}, 40, {"a-b/", "c_d"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.front());
    EXPECT_EQ(Wrap(c.in, c.limit), c.out);
  }
}

}  // namespace
}  // namespace components
