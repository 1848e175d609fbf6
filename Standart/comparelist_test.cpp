/*
 * Checks the two comparisons first directly, then through the string list's sorting, lookup and
 * duplicate handling, which call them.
 */
#include "Standart/comparelist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace standart {
namespace {

int Sign(int32_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

TEST(CompareList, ByteAndLetterCaseComparisons) {
  TCompareList exact;
  tCompareListInsensitive loose;
  struct Case {
    const char* a;
    const char* b;
    int exact, loose;
  };
  // "B" (66) sorts before "a" (97) by bytes, but after it once "a" is mapped to "A" (65).
  for (const Case& c : {Case{"B", "a", -1, 1}, Case{"a", "A", 1, 0}, Case{"a", "B", 1, -1}, Case{"AB", "ABC", -1, -1},
                        Case{"\xE0", "\xC0", 1, 1},  // national letters compare by their bytes in both
                        Case{"", "", 0, 0}, Case{"z", "\xC0", -1, -1}}) {
    EXPECT_EQ(Sign(exact.CompareStrings(c.a, c.b)), c.exact) << c.a << " " << c.b;
    EXPECT_EQ(Sign(loose.CompareStrings(c.a, c.b)), c.loose) << c.a << " " << c.b;
  }
  EXPECT_EQ(exact.CompareStrings("ab", "ad"), 'b' - 'd');
  EXPECT_EQ(exact.CompareStrings("ab", "abcd"), -2);
}

TEST(CompareList, SortedListsFollowTheirComparison) {
  tCompareListInsensitive list;
  int index = -1;
  EXPECT_FALSE(list.Find("x", index));
  EXPECT_EQ(index, 0);
  list.SetSorted(true);
  list.SetDuplicates(classes::dupIgnore);
  list.Add("x");
  // Equal to "x" under this comparison, so the ignore rule drops it and the count stays 1.
  list.Add("X");
  list.Add("x");
  EXPECT_EQ(list.Count(), 1);
  for (const char* s : {"b", "A", "_", "c"}) list.Add(s);
  std::vector<std::string> texts;
  for (int i = 0; i < list.Count(); ++i) texts.push_back(list[i].ToStd());
  // Mapping goes to upper case, so '_' (95) follows 'X' (88); mapping to lower case would have put
  // it before every letter.
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "b", "c", "x", "_"}));  // '_' sorts after 'Z'
  EXPECT_EQ(list.IndexOf("B"), 1);

  TCompareList exact;
  for (const char* s : {"b", "a", "B"}) exact.Add(s);
  exact.Sort();
  EXPECT_EQ(exact[0], "B");
  EXPECT_EQ(exact[2], "b");
  exact.SetSorted(true);
  exact.SetDuplicates(classes::dupError);
  EXPECT_THROW(exact.Add("a"), rtl::EStringListError);
  // "A" is a different text here, and 65 sorts before "B" at 66, hence index 0.
  EXPECT_EQ(exact.Add("A"), 0);
}

}  // namespace
}  // namespace standart
