#include <process.h>
#include <windows.h>

#include <atomic>

#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/sys/thread.h"

namespace sys {

struct Thread::State {
  HANDLE handle = nullptr;
  std::function<void()> body;
  std::atomic<bool> finished{false};
};

namespace {
unsigned __stdcall Trampoline(void* arg) {
  auto* s = static_cast<Thread::State*>(arg);
  try {
    s->body();
  } catch (...) {
    // An error that escapes a thread's procedure ends that thread only.
  }
  s->finished.store(true, std::memory_order_release);
  return 0;
}
}  // namespace

// _beginthreadex rather than CreateThread: the C runtime of this module sets up its per-thread state.
Thread::Thread(std::function<void()> body) : state_(std::make_unique<State>()) {
  state_->body = std::move(body);
  const uintptr_t handle = _beginthreadex(nullptr, 0, Trampoline, state_.get(), 0, nullptr);
  if (handle == 0) {
    const int error = static_cast<int>(GetLastError());
    throw rtl::EOSError(rtl::Format(rtl::consts::kOSError, {error, "CreateThread failed"}));
  }
  state_->handle = reinterpret_cast<HANDLE>(handle);
}

Thread::~Thread() { WaitFor(); }

void Thread::WaitFor() {
  if (state_ && state_->handle) {
    WaitForSingleObject(state_->handle, INFINITE);
    CloseHandle(state_->handle);
    state_->handle = nullptr;
  }
}

bool Thread::Finished() const { return state_->finished.load(std::memory_order_acquire); }

long CurrentThreadId() { return static_cast<long>(GetCurrentThreadId()); }

}  // namespace sys
