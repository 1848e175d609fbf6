// The object stream's own errors: a fixed table of six records (tPERec), reported by number with the record's
// message format, and its consistency checks. A record whose raise flag is set raises eCompRWException with the
// formatted text; one whose flag is clear reports nothing. The numbers belong to the system's shared numbering.
//
// Load step: LoadCompRWErrors makes the records' message texts; UnloadCompRWErrors releases them. Before the load
// step (and after the unload step) the same built-in formats apply.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

namespace standart {

inline constexpr int32_t kSortCollectionWriteError = 324;  // "Sort collection %s writing error: %s"
inline constexpr int32_t kCanNotCreateObject = 335;        // "Can not create object of type %s"
inline constexpr int32_t kIllegalSelectString = 336;       // "Illegal select string %s"
inline constexpr int32_t kCanNotCreateItem = 337;   // "Can not create item with id %d for collection %s, error:%s"
inline constexpr int32_t kItemsOfOneType = 339;     // "tSortCollection items must be of the same type."
inline constexpr int32_t kPropertyReadError = 340;  // "Error reading property \"%s\" of %s: \"%s\""

// One error of the object stream. The extra bytes, the value and the reserved fields are carried, never read.
struct tPERec {
  int32_t Number;
  bool Raise;
  uint8_t Extra[3];
  int32_t Value;
  // The format, with %s and %d: a raw text variable (rtl::textraw), so that the table needs no destruction; null
  // outside the load steps.
  char* Message;
  int32_t Reserved1;
  int32_t Reserved2;
};

class eCompRWException : public rtl::Exception {
 public:
  eCompRWException(int32_t number, rtl::AnsiString message) : rtl::Exception(std::move(message)), number_(number) {}
  const char* ClassName() const override { return "eCompRWException"; }
  // The error's number in the table.
  int32_t Number() const { return number_; }

 private:
  int32_t number_;
};

// The record of that number, or null.
const tPERec* FindPERec(int32_t number);
// Formats the record's message with the arguments and raises eCompRWException when the record's flag is set (and
// its number is above 100); returns otherwise, also for a number the table does not hold.
void CompRWError(int32_t number, std::initializer_list<rtl::FormatArg> args);
// A consistency check of the stream that did not hold: EAssertionFailed "Assertion failure (comprw, line n)".
[[noreturn]] void CompRWAssert(int line);

void LoadCompRWErrors();
void UnloadCompRWErrors();

}  // namespace standart
