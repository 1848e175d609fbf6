#include "platform/sys/event.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>

#include "platform/sys/spin_wait.h"

namespace sys {
namespace {

using Clock = std::chrono::steady_clock;

// How long an announced waiter looks for the Set before it sleeps again: far longer than the work an announcing
// setter still has to do, which is the point of announcing.
constexpr std::chrono::microseconds kAnnouncedLookTime{50};

uint32_t* FutexWord(std::atomic<uint32_t>& state) {
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);
  return reinterpret_cast<uint32_t*>(&state);
}

void WakeAll(std::atomic<uint32_t>& state) {
  syscall(SYS_futex, FutexWord(state), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace

void ManualResetEvent::Set() {
  const uint32_t old = state_.exchange(kSet, std::memory_order_acq_rel);
  // From here on the event may already be destroyed by a waiter that saw it set. A private futex wake needs only
  // the address, not the memory behind it; at worst it wakes a stranger, and futex waiters tolerate that.
  if (old & kSleepers) WakeAll(state_);
}

void ManualResetEvent::AnnounceSet() {
  if (!MaySpin()) return;
  const uint32_t old = state_.fetch_or(kAnnounced, std::memory_order_acq_rel);
  // The waiters wake now and find the event announced: they look for the Set instead of sleeping again.
  if ((old & (kSleepers | kSet | kAnnounced)) == kSleepers) WakeAll(state_);
}

void ManualResetEvent::Reset() { state_.fetch_and(~(kSet | kAnnounced), std::memory_order_relaxed); }

bool ManualResetEvent::IsSet() const { return (state_.load(std::memory_order_acquire) & kSet) != 0; }

bool ManualResetEvent::SpinForSet() const {
  return SpinUntil([this] { return IsSet(); }, kAnnouncedLookTime);
}

bool ManualResetEvent::Block(int64_t timeoutNs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::nanoseconds(timeoutNs < 0 ? 0 : timeoutNs);
  bool looked = false;  // an announcement is looked after once per wait
  for (;;) {
    uint32_t s = state_.load(std::memory_order_acquire);
    if (s & kSet) return true;
    if ((s & kAnnounced) && !looked) {
      looked = true;
      if (SpinForSet()) return true;
      continue;
    }
    if (!(s & kSleepers) && !state_.compare_exchange_weak(s, s | kSleepers, std::memory_order_acquire)) continue;
    timespec limit{};
    timespec* limitPtr = nullptr;
    if (timeoutNs >= 0) {
      const int64_t left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
      if (left <= 0) return IsSet();
      limit.tv_sec = static_cast<time_t>(left / 1000000000);
      limit.tv_nsec = static_cast<long>(left % 1000000000);
      limitPtr = &limit;
    }
    // Returns at once when the state is no longer what was seen; wakes on Set, an announcement, a signal or the
    // time limit.
    syscall(SYS_futex, FutexWord(state_), FUTEX_WAIT_PRIVATE, s | kSleepers, limitPtr, nullptr, 0);
  }
}

void ManualResetEvent::Wait() { Block(-1); }

bool ManualResetEvent::WaitFor(int milliseconds) {
  if (IsSet()) return true;
  return milliseconds > 0 && Block(int64_t{milliseconds} * 1000000);
}

}  // namespace sys
