// The per-thread information block describing the last record a thread processed.
#ifndef QUALMEX_ERROR_INFO_H
#define QUALMEX_ERROR_INFO_H

#include <cstdint>

#include "netlibs/qualmex/code_marks.h"
#include "netlibs/qualmex/error_record.h"

namespace qualmex {

// Overwrites the calling thread's block with `record` (layout: QUALMEX_INFO_* in qualmex32.h).
void StoreThreadErrorInfo(const ErrorRecord& record, uint32_t threadId, CodeMark mark);

// The calling thread's block: QUALMEX_ERROR_INFO_SIZE bytes, zero until the thread stores one. Lives as long as the
// thread.
const unsigned char* ThreadErrorInfo();

}  // namespace qualmex

#endif  // QUALMEX_ERROR_INFO_H
