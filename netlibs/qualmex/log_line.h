// Formatting of one log line from an error record.
#ifndef QUALMEX_LOG_LINE_H
#define QUALMEX_LOG_LINE_H

#include <ctime>
#include <cstdint>
#include <string>

#include "netlibs/qualmex/error_record.h"

namespace qualmex {

// Codes from this one up carry the OS error and the exception description in their line.
inline constexpr int32_t kFirstErrorCode = 100;

// The whole line, '\n' included, in the format documented in qualmex32.h. `now` is a CLOCK_REALTIME time.
std::string FormatLogLine(const ErrorRecord& record, uint32_t threadId, const timespec& now);

}  // namespace qualmex

#endif  // QUALMEX_LOG_LINE_H
