// The error record handed to the error and log library, and its filling from the calling thread's state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace errors {

#pragma pack(push, 1)
// 533 bytes, little-endian, fields back to back; the layout is shared with the error library.
struct tErrorRec {
  uint32_t Size;                // always 533
  int32_t Code;
  uint8_t Message[256];         // short text
  uint8_t ExceptionDesc[256];   // short text: class name, ':' and message of the exception being handled
  uint32_t CallerContext;       // 0: this platform offers no caller context
  uint32_t ExceptionAddress;    // 1 for a silent abort, 0 when none or unknown
  uint32_t OsError;             // the thread's last operating-system error; 0 below code 100
  uint8_t Flags;                // always 0
};
#pragma pack(pop)

static_assert(sizeof(tErrorRec) == 533);
static_assert(offsetof(tErrorRec, Code) == 4);
static_assert(offsetof(tErrorRec, Message) == 8);
static_assert(offsetof(tErrorRec, ExceptionDesc) == 264);
static_assert(offsetof(tErrorRec, CallerContext) == 520);
static_assert(offsetof(tErrorRec, ExceptionAddress) == 524);
static_assert(offsetof(tErrorRec, OsError) == 528);
static_assert(offsetof(tErrorRec, Flags) == 532);

// Fills the record whose Code is already set: size, flags, and for codes from 100 up the thread's last OS error
// and the exception being handled in the current handler (std::current_exception), if any. Never raises.
void FillErrorRec(tErrorRec& record);

}  // namespace errors
