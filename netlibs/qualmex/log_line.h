// Formatting of one log line from an error record.
#ifndef QUALMEX_LOG_LINE_H
#define QUALMEX_LOG_LINE_H

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "netlibs/qualmex/error_record.h"

namespace qualmex {

// Codes from this one up carry the OS error and the exception description in their line.
inline constexpr int32_t kFirstErrorCode = 100;

// Room for the longest line a record can make: the time and thread head, two short texts and an OS error text of
// at most 255 bytes each, every byte possibly escaped to four, and the separators.
inline constexpr size_t kMaxLogLineSize = 4096;

// Writes the whole line, '\n' included, in the format documented in qualmex32.h into `out` and returns its length.
// `now` is a CLOCK_REALTIME time.
size_t FormatLogLine(const ErrorRecord& record, uint32_t threadId, const timespec& now, char (&out)[kMaxLogLineSize]);

}  // namespace qualmex

#endif  // QUALMEX_LOG_LINE_H
