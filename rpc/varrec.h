// Typed values: one machine word of payload followed by an 8-bit tag, padded to two words. Arrays of them carry
// every remote call's arguments and results and cross the host boundary. The payload of a tag that points
// somewhere (3, 4, 6, 12, 13, 16) is a block of the shared C heap; tag 11 holds a reference-counted text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/rtl/ansistring.h"
#include "platform/rtl/dynarray.h"
#include "platform/rtl/float80.h"
#include "platform/rtl/variant.h"

namespace classes {
class TObject;
}

namespace rpc {

enum VarRecKind : uint8_t {
  vkInteger = 0,
  vkBoolean = 1,
  vkChar = 2,
  vkExtended = 3,
  vkShortString = 4,
  vkPointer = 5,
  vkCharPtr = 6,
  vkObject = 7,
  vkClass = 8,
  vkWideChar = 9,
  vkWideCharPtr = 10,
  vkString = 11,
  vkCurrency = 12,
  vkVariant = 13,
  vkInterface = 14,
  vkWideString = 15,
  vkInt64 = 16,
};

struct TVarRec {
  union {
    intptr_t VWord;  // the whole payload word
    int32_t VInteger;
    uint8_t VBoolean;
    char VChar;
    rtl::Float80* VExtended;
    unsigned char* VShortString;  // length byte, then the characters
    void* VPointer;
    char* VPChar;  // zero-ended
    classes::TObject* VObject;
    void* VClass;
    char16_t VWideChar;
    char16_t* VPWideChar;
    char* VAnsiString;  // raw text variable; null for the empty text
    int64_t* VCurrency;  // units of 1/10000
    rtl::Variant* VVariant;
    void* VInterface;
    void* VWideString;
    int64_t* VInt64;
  };
  uint8_t VType;

  TVarRec() : VWord(0), VType(vkInteger) {}
};
static_assert(sizeof(TVarRec) == 2 * sizeof(void*));
static_assert(offsetof(TVarRec, VType) == sizeof(void*));
// On every 32-bit build (the Windows DLL, -m32), the layout the network's programs use: 8 bytes, the tag at 4.
static_assert(sizeof(void*) != 4 || (sizeof(TVarRec) == 8 && offsetof(TVarRec, VType) == 4));

using tVarRecDinamicArray = rtl::DynArray<TVarRec>;

// Writes an owned copy of source into target (target's old content is overwritten, not released). Texts of tags
// 4 and 6 become tag 11. Raises tInterfacedException "not implemented." for tags without a copy rule, leaving
// target as it was.
void CloneValue(const TVarRec& source, TVarRec& target);
// CloneValue of source[0..high] into target[start..start+high]; target must already be long enough (a run that
// does not fit raises ERangeError and copies nothing). Stops at the first value that cannot be copied.
void CopyValues(const TVarRec* source, intptr_t high, tVarRecDinamicArray& target, size_t start);
// Releases what the elements own, in index order, then empties the array. A tag without a release rule raises
// "not implemented." after the elements before it were released; the array then keeps its length, and the
// released elements hold no payload any more, so that a second release does not free a block twice.
void ReleaseValues(tVarRecDinamicArray& values);
// ReleaseValues for an array the library owns (its copies, or results the kernel sized), whose tags all have a
// release rule; an error is swallowed.
void ReleaseOwnedValues(tVarRecDinamicArray& values) noexcept;

// Releases an owned array when its scope ends, also when an error leaves the scope.
class ReleaseOnExit {
 public:
  explicit ReleaseOnExit(tVarRecDinamicArray& values) : values_(values) {}
  ~ReleaseOnExit() { ReleaseOwnedValues(values_); }
  ReleaseOnExit(const ReleaseOnExit&) = delete;
  ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;

 private:
  tVarRecDinamicArray& values_;
};
// The value as text (tags 4, 6, 11 and 13); other tags raise "illegal type for string".
rtl::AnsiString ValueAsText(const TVarRec& value);

// Builders of owned values.
TVarRec MakeInteger(int32_t value);
TVarRec MakeText(std::string_view text);  // tag 11

}  // namespace rpc
