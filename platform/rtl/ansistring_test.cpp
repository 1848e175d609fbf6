/*
 * Checks the block layout, sharing and copy-on-write of texts, the cut of short texts, and the
 * zero fill and sharing of dynamic arrays, partly by comparing raw pointers and counts.
 */
#include "platform/rtl/ansistring.h"

#include <gtest/gtest.h>

#include "platform/rtl/dynarray.h"

namespace rtl {

TEST(AnsiString, BoundaryLayout) {
  AnsiString s("abc");
  const char* p = s.Raw();
  ASSERT_NE(p, nullptr);
  auto* words = reinterpret_cast<const intptr_t*>(p) - 2;
  EXPECT_EQ(words[0], 1);  // reference count
  EXPECT_EQ(words[1], 3);  // length
  EXPECT_EQ(p[3], '\0');
  EXPECT_EQ(AnsiString("").Raw(), nullptr);  // the empty text has no block
}

TEST(AnsiString, CopySharesAndWriteMakesUnique) {
  AnsiString a("hello");
  AnsiString b = a;
  EXPECT_EQ(a.Raw(), b.Raw());
  EXPECT_EQ(a.RefCount(), 2);
  b.UniqueChars()[0] = 'j';
  EXPECT_EQ(a, "hello");
  EXPECT_EQ(b, "jello");
  EXPECT_EQ(a.RefCount(), 1);
}

TEST(AnsiString, AppendToItselfAndSetLength) {
  AnsiString a("ab");
  // The tail points into the very block being resized, so this fails if it is not copied first.
  a += a.View();
  EXPECT_EQ(a, "abab");
  // The second holder makes the shrink copy three characters instead of cutting the shared block.
  AnsiString shared = a;
  a.SetLength(3);
  EXPECT_EQ(a, "aba");
  EXPECT_EQ(shared, "abab");
  a.SetLength(0);
  EXPECT_TRUE(a.IsEmpty());
}

TEST(ShortString, LongTextsAreCutTo255) {
  std::string longText(300, 'x');
  ShortString s(longText);
  EXPECT_EQ(s.length, 255);
  EXPECT_EQ(s.View(), std::string(255, 'x'));
  EXPECT_EQ(ShortView(s.Bytes()).size(), 255u);
  EXPECT_EQ(ShortString(std::string_view()).length, 0);  // a view without an address
}

TEST(DynArray, GrowZeroesAndSharedCopyIsKept) {
  DynArray<int64_t> a;
  EXPECT_EQ(a.High(), -1);
  a.SetLength(3);
  for (int64_t v : a) EXPECT_EQ(v, 0);
  a[0] = 7;
  DynArray<int64_t> b = a;
  // The block is shared here, so a gets a copy and the later write to a[1] does not reach b.
  a.SetLength(5);
  a[1] = 9;
  EXPECT_EQ(b.Length(), 3u);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(a[0], 7);
  EXPECT_EQ(a[4], 0);
  a.SetLength(0);
  EXPECT_EQ(a.Data(), nullptr);
}

}  // namespace rtl
