// The library's C entry points and its load and unload hooks. No exception crosses this boundary.
#include <cstddef>
#include <cstring>
#include <exception>
#include <mutex>
#include <string_view>

#include "include/orbelin.h"
#include "monitor/library_hooks.h"
#include "monitor/monitor.h"
#include "monitor/unitsteps.h"
#include "monitor/worker.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/lock.h"
#include "platform/sys/system.h"
#include "rpc/varrec.h"

static_assert(sizeof(OrbVarRec) == sizeof(rpc::TVarRec));
static_assert(offsetof(OrbVarRec, Tag) == offsetof(rpc::TVarRec, VType));
static_assert(sizeof(void*) != 4 || (sizeof(OrbVarRec) == 8 && offsetof(OrbVarRec, Tag) == 4));

namespace {

// The exported functions take turns: calls that a host makes from several threads at once run one after another,
// and the unload hook waits for a call in progress. Constant-initialised and trivially destructible, so no exit
// handler touches it.
constinit rtl::Lock gCallLock;
// Set by the unload hook, under the call lock: the state every call works on is gone, so each call that comes
// later (one that waited behind the call in progress, or one that a thread makes while the process exits) is
// refused without touching it.
constinit bool gUnloaded = false;
constexpr const char* kUnloading = "the library is unloading";

// Per host thread. Plain buffers: a thread-local with a destructor would keep the library from unloading.
constexpr size_t kLastErrorSize = 1024;
thread_local char tLastError[kLastErrorSize];
thread_local bool tLastRaised = false;

void SetLastError(std::string_view text) noexcept {
  const size_t n = text.size() < kLastErrorSize - 1 ? text.size() : kLastErrorSize - 1;
  std::memcpy(tLastError, text.data(), n);
  tLastError[n] = 0;
}

// Inside a handler: the error's message becomes the thread's last error.
void NoteCurrentError() noexcept {
  try {
    SetLastError(rtl::CurrentExceptionMessage().View());
  } catch (...) {
    SetLastError("unknown error");
  }
}

// Around fork: the child gets the library as it stood between two calls (fork waits for a call in progress), with
// the worker thread and the kernel's connections left behind in the parent; its next GetReport starts afresh.
void BeforeFork() { gCallLock.lock(); }
void AfterForkInParent() { gCallLock.unlock(); }
void AfterForkInChild() {
  try {
    if (!gUnloaded && monitor::LoadFailure().IsEmpty()) monitor::ForgetWorkerAfterFork();
  } catch (...) {
  }
  gCallLock.unlock();
}

}  // namespace

void monitor::OnLibraryLoad() {
  try {
    monitor::RunLoadSteps();
    sys::WatchForks(BeforeFork, AfterForkInParent, AfterForkInChild);
  } catch (...) {
  }
}

void monitor::OnLibraryUnload() {
  try {
    const std::lock_guard turn(gCallLock);
    gUnloaded = true;
    monitor::RunUnloadSteps();
  } catch (...) {
  }
}

extern "C" {

ORB_API void ORB_CALL InitMonitor(void) {
  const std::lock_guard turn(gCallLock);
  if (gUnloaded || !monitor::LoadFailure().IsEmpty()) return;
  try {
    monitor::InitMonitor();
  } catch (...) {
  }
}

ORB_API void ORB_CALL GetReport(const char* configFile, uint8_t kind, const OrbVarRec* args, char** resultText,
                       int32_t* resultCode) {
  char* ignoredText = nullptr;
  char*& text = resultText ? *resultText : ignoredText;
  int32_t code = ORB_RESULT_RAISED;
  const std::lock_guard turn(gCallLock);
  SetLastError("");
  tLastRaised = false;
  if (gUnloaded) {
    SetLastError(kUnloading);
    rtl::textraw::Release(text);
    text = nullptr;
    if (resultCode) *resultCode = ORB_RESULT_FAILED;
    return;
  }
  try {
    if (!monitor::LoadFailure().IsEmpty()) throw rtl::Exception(monitor::LoadFailure());
    rtl::AnsiString reason;
    monitor::GetReport(configFile, kind, reinterpret_cast<const rpc::TVarRec*>(args), text, code, reason);
    SetLastError(reason.View());
  } catch (...) {
    NoteCurrentError();
    tLastRaised = true;
    code = ORB_RESULT_RAISED;
    rtl::textraw::Release(text);
    try {
      text = rtl::AnsiString(tLastError).Detach();
    } catch (...) {
    }
  }
  rtl::textraw::Release(ignoredText);
  if (resultCode) *resultCode = code;
}

ORB_API void ORB_CALL CloseMonitor(void) {
  const std::lock_guard turn(gCallLock);
  SetLastError(gUnloaded ? kUnloading : "");
  tLastRaised = false;
  if (gUnloaded || !monitor::LoadFailure().IsEmpty()) return;
  try {
    monitor::CloseMonitor();
  } catch (...) {
    NoteCurrentError();
  }
}

ORB_API const char* ORB_CALL OrbLastError(void) { return tLastError; }

ORB_API int32_t ORB_CALL OrbLastReportRaised(void) { return tLastRaised ? 1 : 0; }

}  // extern "C"
