/*
 * Runs a procedure on a pthread whose start routine works on the State owned by the Thread object.
 * The destructor joins before State is freed, so the routine never outlives its data.
 */
#include "platform/sys/thread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/sys/signal_mask.h"

namespace sys {

struct Thread::State {
  pthread_t handle{};
  std::function<void()> body;
  std::atomic<bool> finished{false};
  // Needs no atomic: the start routine never touches it. It keeps pthread_join from being called
  // twice on one handle.
  bool joined = false;
};

namespace {
void* Trampoline(void* arg) {
  auto* s = static_cast<Thread::State*>(arg);
  try {
    s->body();
  } catch (...) {
    // An error that escapes a thread's procedure ends that thread only.
  }
  // Pairs with the acquire in Finished(): whoever reads true also sees what the body wrote.
  s->finished.store(true, std::memory_order_release);
  return nullptr;
}
}  // namespace

Thread::Thread(std::function<void()> body) : state_(std::make_unique<State>()) {
  state_->body = std::move(body);
  int rc;
  {
    const HostSignalsBlocked blocked;
    rc = pthread_create(&state_->handle, nullptr, Trampoline, state_.get());
  }
  // A throwing constructor runs no destructor, so nothing tries to join the thread that was never
  // created.
  if (rc != 0) throw rtl::EOSError(rtl::Format(rtl::consts::kOSError, {rc, "pthread_create failed"}));
}

Thread::~Thread() { WaitFor(); }

void Thread::WaitFor() {
  if (state_ && !state_->joined) {
    pthread_join(state_->handle, nullptr);
    state_->joined = true;
  }
}

void Thread::DisownAfterFork() {
  // Counts as joined, so WaitFor and the destructor skip pthread_join.
  if (state_) state_->joined = true;
}

bool Thread::Finished() const { return state_->finished.load(std::memory_order_acquire); }

long CurrentThreadId() { return static_cast<long>(syscall(SYS_gettid)); }

}  // namespace sys
