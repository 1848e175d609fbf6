// The exported operations of libqualmex32.so over the process-wide log file and code marks.
#include "qualmex32.h"

#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <string_view>

#include "netlibs/qualmex/code_marks.h"
#include "netlibs/qualmex/error_info.h"
#include "netlibs/qualmex/error_record.h"
#include "netlibs/qualmex/library_hooks.h"
#include "netlibs/qualmex/log_file.h"
#include "netlibs/qualmex/log_line.h"
#include "netlibs/qualmex/system.h"

namespace qualmex {
namespace {

constexpr int32_t kDefaultMaxFileSize = 1048576;
constexpr int32_t kDefaultMaxLineSize = 65536;

struct LibraryState {
  LibraryState() {
    const char* defaultLog = std::getenv("QUALMEX_DEFAULT_LOG");
    if (defaultLog != nullptr && *defaultLog != '\0') log.Point(defaultLog, kDefaultMaxFileSize, kDefaultMaxLineSize);
  }
  LogFile log;
  CodeMarks marks;
};

// Never destroyed: threads of the host may still log while the process exits. The unload hook below closes the
// file and empties the marks instead, leaving a state that still works.
LibraryState& State() {
  alignas(LibraryState) static unsigned char storage[sizeof(LibraryState)];
  static LibraryState* const state = new (storage) LibraryState();
  return *state;
}

uint32_t CallerThreadId() {
  thread_local const uint32_t id = os::CurrentThreadId();
  return id;
}

// A mark that finds no memory is dropped: the code then behaves as unmarked.
void SetMark(int32_t code, CodeMark mark) {
  try {
    State().marks.Set(code, mark);
  } catch (...) {
  }
}

}  // namespace

void OnLibraryLoad() {}

// Around fork the log and the marks are held, so that the child finds them as no other thread left them.
void BeforeFork() {
  State().marks.BeforeFork();
  State().log.BeforeFork();
}
void AfterForkInParent() {
  State().log.AfterForkInParent();
  State().marks.AfterForkInParent();
}
void AfterForkInChild() {
  State().log.AfterForkInChild();
  State().marks.AfterForkInChild();
}

// The state itself stays: threads of the host may still log while the process exits.
void OnLibraryUnload() {
  State().log.Close();
  State().marks.Clear();
}

}  // namespace qualmex

using qualmex::CodeMark;
using qualmex::State;

extern "C" {

int32_t SetLogFileInfo(int32_t /*reserved*/, const unsigned char* shortPath, int32_t maxFileSize,
                       int32_t maxLineSize) {
  if (shortPath == nullptr) return QUALMEX_ERR_INVALID_ARGUMENT;
  qualmex::os::LastErrorKeeper keepLastError;  // logging must not disturb the caller's last error
  const std::string_view path(reinterpret_cast<const char*>(shortPath + 1), shortPath[0]);
  try {
    return State().log.Point(path, maxFileSize, maxLineSize);
  } catch (...) {  // no memory for the path
    return QUALMEX_ERR_OPEN;
  }
}

int32_t GetErrorInfoSize(void) { return QUALMEX_ERROR_INFO_SIZE; }

void ExceptError(int32_t code) { qualmex::SetMark(code, CodeMark::kRaise); }

void IgnoreError(int32_t code) { qualmex::SetMark(code, CodeMark::kIgnore); }

void ClearErrorSpecials(int32_t code) { qualmex::SetMark(code, CodeMark::kNone); }

int32_t ProcessErrorRec(const void* record, uint8_t* raiseFlag, int32_t /*reserved*/) {
  if (raiseFlag != nullptr) *raiseFlag = 0;
  qualmex::ErrorRecord decoded;
  if (!qualmex::DecodeErrorRecord(record, decoded)) return QUALMEX_ERR_BAD_RECORD;

  qualmex::os::LastErrorKeeper keepLastError;  // logging must not disturb the caller's last error
  try {
    qualmex::LibraryState& state = State();
    const CodeMark mark = state.marks.Get(decoded.code);
    const uint32_t threadId = qualmex::CallerThreadId();
    qualmex::StoreThreadErrorInfo(decoded, threadId, mark);
    if (raiseFlag != nullptr && mark == CodeMark::kRaise) *raiseFlag = 1;
    if (mark == CodeMark::kIgnore) return QUALMEX_OK;

    const timespec now = qualmex::os::WallClockNow();
    char line[qualmex::kMaxLogLineSize];
    const size_t length = qualmex::FormatLogLine(decoded, threadId, now, line);
    return state.log.Append(line, length);
  } catch (...) {  // no memory for the line, or a lock failure: the line is lost, the caller must not be
    return QUALMEX_ERR_WRITE;
  }
}

const void* GetErrorInfoPtr(void) { return qualmex::ThreadErrorInfo(); }

}  // extern "C"
