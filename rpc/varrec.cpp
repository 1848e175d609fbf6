/*
 * Copies, releases and converts typed values by switching on their tag. CloneValue turns raw texts
 * into counted ones, duplicates blocks on the shared heap and copies other payloads as a plain
 * word; CopyValues applies it to a run. ReleaseValues is the counterpart, so a change to a tag's
 * ownership has to be made in both. Both ask HasNoOwnershipRule first, so an unsupported tag
 * raises before that value is touched.
 */
#include "rpc/varrec.h"

#include <cstdlib>
#include <cstring>

#include "errors/exceptions.h"
#include "platform/rtl/sharedheap.h"

namespace rpc {
namespace {

// Tags whose payload can be neither copied nor released by the library.
bool HasNoOwnershipRule(uint8_t tag) {
  switch (tag) {
    case vkPointer:
    case vkClass:
    case vkWideChar:
    case vkWideCharPtr:
    case vkVariant:
    case vkInterface:
    case vkWideString:
      return true;
    default:
      return false;
  }
}

[[noreturn]] void NotImplemented() { throw errors::tInterfacedException("not implemented."); }

void* CopyBlock(const void* source, size_t size) {
  void* block = rtl::sharedheap::Allocate(size);
  if (!block) throw rtl::EOutOfMemory();
  std::memcpy(block, source, size);
  return block;
}

void SetText(TVarRec& target, std::string_view text) {
  // The copy is made before the target is written, so a failed allocation leaves the target as it
  // was. Detach then passes the reference on; an empty text arrives as null.
  rtl::AnsiString copy(text);
  target.VWord = 0;
  target.VAnsiString = copy.Detach();
  target.VType = vkString;
}

}  // namespace

void CloneValue(const TVarRec& source, TVarRec& target) {
  if (HasNoOwnershipRule(source.VType)) NotImplemented();
  switch (source.VType) {
    case vkExtended: {
      if (!source.VExtended) break;
      void* block = CopyBlock(source.VExtended, sizeof(rtl::Float80));
      target.VWord = 0;
      target.VExtended = static_cast<rtl::Float80*>(block);
      target.VType = vkExtended;
      return;
    }
    case vkShortString:
      SetText(target, rtl::ShortView(source.VShortString));
      return;
    case vkCharPtr:
      SetText(target, source.VPChar ? std::string_view(source.VPChar) : std::string_view());
      return;
    case vkString: {
      // The text is shared, not duplicated: both values hold the same pointer. Without the extra
      // reference, releasing one would take the text away from the other.
      rtl::textraw::AddRef(source.VAnsiString);
      target.VWord = source.VWord;
      target.VType = vkString;
      return;
    }
    case vkCurrency:
    case vkInt64: {
      if (!source.VInt64) break;
      void* block = CopyBlock(source.VInt64, sizeof(int64_t));
      target.VWord = 0;
      target.VInt64 = static_cast<int64_t*>(block);
      target.VType = source.VType;
      return;
    }
    default:  // 0, 1, 2, 7 and the undefined tags 17 to 255: bit for bit
      break;
  }
  // Bit for bit; also a pointer-carried value without a block, which stays without one.
  target.VWord = source.VWord;
  target.VType = source.VType;
}

// With length 4 and start 3, one element is left: high 0 fits, high 1 raises because 1 >= 4 - 3.
// Comparing start with the length first keeps the unsigned subtraction from wrapping. A high of -1
// skips the check and the loop.
void CopyValues(const TVarRec* source, intptr_t high, tVarRecDinamicArray& target, size_t start) {
  // A run that does not fit would write past the block: refuse it before anything is copied.
  if (high >= 0 && (start > target.Length() || static_cast<size_t>(high) >= target.Length() - start))
    throw rtl::ERangeError();
  for (intptr_t i = 0; i <= high; ++i) CloneValue(source[i], target[start + static_cast<size_t>(i)]);
}

void ReleaseValues(tVarRecDinamicArray& values) {
  const size_t n = values.Length();
  for (size_t i = 0; i < n; ++i) {
    TVarRec& v = values[i];
    if (HasNoOwnershipRule(v.VType)) NotImplemented();
    switch (v.VType) {
      case vkExtended:
      case vkShortString:
      case vkCharPtr:
      case vkCurrency:
      case vkInt64:
        rtl::sharedheap::Free(v.VPointer);
        v.VWord = 0;
        break;
      case vkString:
        rtl::textraw::Release(v.VAnsiString);
        v.VWord = 0;
        break;
      // Scalars, object pointers and undefined tags own nothing here; an object stays with its
      // owner.
      default:
        break;
    }
  }
  values.SetLength(0);
}

// Runs in ReleaseOnExit's destructor, possibly while another error is unwinding the stack, where a
// second exception would end the program.
void ReleaseOwnedValues(tVarRecDinamicArray& values) noexcept {
  try {
    ReleaseValues(values);
  } catch (...) {
  }
}

// A null zero-ended text counts as empty, whereas a null variant falls through to the error.
rtl::AnsiString ValueAsText(const TVarRec& value) {
  switch (value.VType) {
    case vkShortString: return rtl::AnsiString(rtl::ShortView(value.VShortString));
    case vkCharPtr: return value.VPChar ? rtl::AnsiString(value.VPChar) : rtl::AnsiString();
    case vkString: return rtl::AnsiString::Share(value.VAnsiString);
    case vkVariant:
      if (value.VVariant) return rtl::VariantToText(*value.VVariant);
      break;
    default: break;
  }
  throw errors::tInterfacedException("illegal type for string");
}

TVarRec MakeInteger(int32_t value) {
  TVarRec r;
  // VInteger fills only four bytes, so on a 64-bit build the rest of the word must be cleared
  // first: CloneValue copies the whole word.
  r.VWord = 0;
  r.VInteger = value;
  r.VType = vkInteger;
  return r;
}

TVarRec MakeText(std::string_view text) {
  TVarRec r;
  SetText(r, text);
  return r;
}

}  // namespace rpc
