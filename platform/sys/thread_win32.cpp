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
  DWORD id = 0;
  HMODULE module = nullptr;  // the reference the thread holds on the module of its code, or null
  std::function<void()> body;
  std::atomic<bool> finished{false};
};

namespace {
// The thread holds a reference to the module (the DLL) whose code it runs, from before it starts until its very
// end, which drops it with FreeLibraryAndExitThread: a host that unloads the library while such a thread still runs
// leaves the library loaded instead of unmapping the code under the thread, and the unload hook never has to wait
// for a thread under the loader lock.
unsigned __stdcall Trampoline(void* arg) {
  auto* s = static_cast<Thread::State*>(arg);
  const HMODULE module = s->module;
  try {
    s->body();
  } catch (...) {
    // An error that escapes a thread's procedure ends that thread only.
  }
  s->finished.store(true, std::memory_order_release);
  // `s` may be gone from here on.
  if (module) FreeLibraryAndExitThread(module, 0);
  return 0;
}
}  // namespace

// _beginthreadex rather than CreateThread: the C runtime of this module sets up its per-thread state.
Thread::Thread(std::function<void()> body) : state_(std::make_unique<State>()) {
  state_->body = std::move(body);
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&Trampoline),
                          &state_->module))
    state_->module = nullptr;
  unsigned id = 0;
  const uintptr_t handle = _beginthreadex(nullptr, 0, Trampoline, state_.get(), 0, &id);
  if (handle == 0) {
    if (state_->module) FreeLibrary(state_->module);
    const int error = static_cast<int>(GetLastError());
    throw rtl::EOSError(rtl::Format(rtl::consts::kOSError, {error, "CreateThread failed"}));
  }
  state_->handle = reinterpret_cast<HANDLE>(handle);
  state_->id = id;
}

Thread::~Thread() { WaitFor(); }

// A thread never waits for itself: the last reference it drops may unload the library, whose unload hook then runs
// on this very thread.
void Thread::WaitFor() {
  if (state_ && state_->handle) {
    if (state_->id != GetCurrentThreadId()) WaitForSingleObject(state_->handle, INFINITE);
    CloseHandle(state_->handle);
    state_->handle = nullptr;
  }
}

// Windows has no fork, so no caller comes here; the thread would run on, its handle closed without a wait.
void Thread::DisownAfterFork() {
  if (state_ && state_->handle) {
    CloseHandle(state_->handle);
    state_->handle = nullptr;
  }
}

bool Thread::Finished() const { return state_->finished.load(std::memory_order_acquire); }

long CurrentThreadId() { return static_cast<long>(GetCurrentThreadId()); }

}  // namespace sys
