/*
 * Checks the ownership rules of typed values: what a copy shares, duplicates or refuses, and what
 * a release gives back. Tagged builds values of arbitrary tags, and Message turns a raised error
 * into text that can be compared in one line. The blocks and raw texts used as sources live on the
 * stack, so only the arrays that receive the copies are passed to ReleaseValues.
 */
#include "rpc/varrec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "errors/exceptions.h"

namespace rpc {
namespace {

// Nothing is allocated or counted here. Tests that need a pointer pass 0 and then set the matching
// union member.
TVarRec Tagged(uint8_t tag, intptr_t word) {
  TVarRec v;
  v.VWord = word;
  v.VType = tag;
  return v;
}

// Catches tInterfacedException alone; an exception of an unrelated type leaves the helper and
// fails the running test.
std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const errors::tInterfacedException& e) {
    return std::string(e.Message().View());
  }
  return "no error";
}

}  // namespace

TEST(TypedValues, CloneKeepsScalarsBitForBit) {
  for (uint8_t tag : std::initializer_list<uint8_t>{vkInteger, vkBoolean, vkChar, vkObject, 17, 255}) {
    // A word of -1 has all bits set, so a copy that took only the tag's own member, such as the
    // single byte of a vkChar, would be noticed.
    TVarRec src = Tagged(tag, -1), dst;
    CloneValue(src, dst);
    EXPECT_EQ(dst.VType, tag);
    EXPECT_EQ(dst.VWord, -1);
  }
}

TEST(TypedValues, CloneTurnsRawTextsIntoCountedTexts) {
  // The first byte is the length and no zero follows the characters, so the copy has to go by the
  // length.
  unsigned char shortText[] = {3, 'a', 'b', 'c'};
  unsigned char emptyShort[] = {0};
  char zeroEnded[] = "xyz";
  TVarRec s = Tagged(vkShortString, 0), e = Tagged(vkShortString, 0), z = Tagged(vkCharPtr, 0);
  s.VShortString = shortText;
  e.VShortString = emptyShort;
  z.VPChar = zeroEnded;
  tVarRecDinamicArray out;
  out.SetLength(3);
  CloneValue(s, out[0]);
  CloneValue(e, out[1]);
  CloneValue(z, out[2]);
  EXPECT_EQ(out[0].VType, vkString);
  EXPECT_EQ(ValueAsText(out[0]), "abc");
  EXPECT_EQ(out[1].VType, vkString);
  // An empty text keeps the text tag but holds a null pointer.
  EXPECT_EQ(out[1].VAnsiString, nullptr);
  EXPECT_EQ(ValueAsText(out[1]), "");
  EXPECT_EQ(ValueAsText(out[2]), "xyz");
  ReleaseValues(out);
  EXPECT_EQ(out.Length(), 0u);
}

TEST(TypedValues, CloneSharesTextsAndCopiesBlocks) {
  rtl::AnsiString text("shared");
  TVarRec t = Tagged(vkString, 0);
  // Borrows the pointer without adding a reference, so `t` itself must not be released.
  t.VAnsiString = text.Raw();
  rtl::Float80 ext = rtl::Float80::FromDouble(2.5);
  TVarRec x = Tagged(vkExtended, 0);
  x.VExtended = &ext;
  int64_t amount = 123456;
  TVarRec c = Tagged(vkCurrency, 0), i = Tagged(vkInt64, 0);
  c.VCurrency = &amount;
  i.VInt64 = &amount;
  tVarRecDinamicArray out;
  out.SetLength(4);
  CloneValue(t, out[0]);
  EXPECT_EQ(out[0].VAnsiString, text.Raw());
  // The two references are `text` and out[0]; the borrowed one in `t` is not counted.
  EXPECT_EQ(text.RefCount(), 2);
  CloneValue(x, out[1]);
  EXPECT_NE(out[1].VExtended, &ext);
  ext = rtl::Float80::FromDouble(9.0);  // changing the source leaves the copy alone
  EXPECT_EQ(out[1].VExtended->ToDouble(), 2.5);
  CloneValue(c, out[2]);
  CloneValue(i, out[3]);
  EXPECT_EQ(out[2].VType, vkCurrency);
  EXPECT_EQ(*out[3].VInt64, 123456);
  EXPECT_NE(out[3].VInt64, &amount);
  ReleaseValues(out);
  EXPECT_EQ(text.RefCount(), 1);
}

TEST(TypedValues, UncopyableTagsStopTheCopy) {
  for (uint8_t tag : std::initializer_list<uint8_t>{vkPointer, vkClass, vkWideChar, vkWideCharPtr, vkVariant, vkInterface, vkWideString}) {
    // The payload 1 is no usable address, so the tag must be refused before the payload is
    // followed.
    TVarRec src = Tagged(tag, 1), dst = Tagged(vkInteger, 77);
    EXPECT_EQ(Message([&] { CloneValue(src, dst); }), "not implemented.");
    EXPECT_EQ(dst.VWord, 77);  // the target is left as it was
  }
  TVarRec run[3] = {MakeInteger(1), Tagged(vkPointer, 0), MakeInteger(3)};
  tVarRecDinamicArray out;
  out.SetLength(4);
  // run[0] lands in out[1], then run[1] raises, so out[3] still holds the zero it got from
  // SetLength.
  EXPECT_EQ(Message([&] { CopyValues(run, 2, out, 1); }), "not implemented.");
  EXPECT_EQ(out[1].VInteger, 1);
  EXPECT_EQ(out[3].VInteger, 0);  // after the failing one nothing is copied
  CopyValues(run, -1, out, 0);    // high -1 copies nothing
  CopyValues(run, -1, out, 9);    // also at a start past the end
  // Three values need three places: start 2 leaves only two of the four, and start 5 lies past the
  // end. The marker 55 sits where the first copy from start 2 would land.
  for (size_t start : {2u, 5u}) {  // a run that does not fit copies nothing
    out[2] = MakeInteger(55);
    EXPECT_THROW(CopyValues(run, 2, out, start), rtl::ERangeError);
    EXPECT_EQ(out[2].VInteger, 55);
  }
}

TEST(TypedValues, ReleaseStopsAtUnreleasableTagAndKeepsLength) {
  tVarRecDinamicArray values;
  values.SetLength(3);
  values[0] = MakeText("first");
  // The payload is null, yet the release still raises: the tag alone decides.
  values[1] = Tagged(vkInterface, 0);
  values[2] = MakeText("third");
  EXPECT_EQ(Message([&] { ReleaseValues(values); }), "not implemented.");
  EXPECT_EQ(values.Length(), 3u);
  EXPECT_EQ(values[0].VAnsiString, nullptr);  // released, and holds nothing any more
  // With the blocking tag replaced, the second release runs through. It passes over the emptied
  // first element and frees "third" only now.
  values[1] = MakeInteger(0);
  ReleaseValues(values);
  EXPECT_EQ(values.Length(), 0u);
  ReleaseValues(values);  // an empty array stays empty
}

TEST(TypedValues, ValueAsText) {
  rtl::Variant var;
  var.vt = rtl::varInteger;
  var.asInteger = 42;
  TVarRec v = Tagged(vkVariant, 0);
  v.VVariant = &var;
  EXPECT_EQ(ValueAsText(v), "42");
  // A null pointer under the text tag is the empty text, not an error.
  EXPECT_EQ(ValueAsText(Tagged(vkString, 0)), "");
  for (uint8_t tag : std::initializer_list<uint8_t>{vkInteger, vkBoolean, vkChar, vkExtended, vkObject, vkCurrency, vkInt64, 200})
    EXPECT_EQ(Message([&] { ValueAsText(Tagged(tag, 0)); }), "illegal type for string");
}

}  // namespace rpc
