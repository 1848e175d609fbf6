/*
 * Keeps one information block in thread-local storage for each thread. A store clears the calling
 * thread's block and writes the decoded record, thread id and mark at fixed offsets in
 * little-endian form; the getter hands out the same array, so a pointer obtained earlier shows the
 * newest record.
 */
#include "netlibs/qualmex/error_info.h"

#include <cstring>
#include <string_view>

#include "qualmex32.h"

namespace qualmex {
namespace {

static_assert(QUALMEX_INFO_EXCEPTION + 256 == QUALMEX_ERROR_INFO_SIZE);

// Trivially constructed, so it needs no per-thread initialiser and starts zeroed.
alignas(8) thread_local unsigned char tErrorInfo[QUALMEX_ERROR_INFO_SIZE];

void StoreShortText(unsigned char* field, std::string_view text) {
  // The length must fit one byte: 300 characters are cut to 255, which with the length byte fill
  // the 256-byte field exactly.
  const size_t length = text.size() > 255 ? 255 : text.size();
  field[0] = static_cast<unsigned char>(length);
  std::memcpy(field + 1, text.data(), length);
}

}  // namespace

void StoreThreadErrorInfo(const ErrorRecord& record, uint32_t threadId, CodeMark mark) {
  unsigned char* block = tErrorInfo;
  // Clears the tail of a longer earlier text and the reserved word, which no store below writes.
  std::memset(block, 0, QUALMEX_ERROR_INFO_SIZE);
  StoreShortText(block + QUALMEX_INFO_TEXT, record.message);
  StoreLittleEndian32(block + QUALMEX_INFO_CALLER_CONTEXT, record.callerContext);
  StoreLittleEndian32(block + QUALMEX_INFO_EXCEPTION_ADDRESS, record.exceptionAddress);
  StoreLittleEndian32(block + QUALMEX_INFO_FLAGS, record.flags);
  StoreLittleEndian32(block + QUALMEX_INFO_THREAD_ID, threadId);
  StoreLittleEndian32(block + QUALMEX_INFO_MARK, static_cast<uint32_t>(mark));
  StoreLittleEndian32(block + QUALMEX_INFO_CODE, static_cast<uint32_t>(record.code));
  StoreLittleEndian32(block + QUALMEX_INFO_OS_ERROR, record.osError);
  StoreShortText(block + QUALMEX_INFO_EXCEPTION, record.exceptionDescription);
}

const unsigned char* ThreadErrorInfo() { return tErrorInfo; }

}  // namespace qualmex
