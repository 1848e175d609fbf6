#include "platform/sys/event.h"

#include <chrono>

#include "platform/rtl/waitword.h"
#include "platform/sys/spin_wait.h"

namespace sys {
namespace {

using Clock = std::chrono::steady_clock;

// How long an announced waiter looks for the Set before it sleeps again: far longer than the work an announcing
// setter still has to do, which is the point of announcing.
constexpr std::chrono::microseconds kAnnouncedLookTime{50};

}  // namespace

void ManualResetEvent::Set() {
  const uint32_t old = state_.exchange(kSet, std::memory_order_acq_rel);
  // From here on the event may already be destroyed by a waiter that saw it set. A wake on the word needs only
  // the address, not the memory behind it; at worst it wakes a stranger, and such waiters tolerate that.
  if (old & kSleepers) rtl::waitword::WakeAll(state_);
}

void ManualResetEvent::AnnounceSet() {
  if (!MaySpin()) return;
  const uint32_t old = state_.fetch_or(kAnnounced, std::memory_order_acq_rel);
  // The waiters wake now and find the event announced: they look for the Set instead of sleeping again.
  if ((old & (kSleepers | kSet | kAnnounced)) == kSleepers) rtl::waitword::WakeAll(state_);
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
    int64_t left = -1;
    if (timeoutNs >= 0) {
      left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
      if (left <= 0) return IsSet();
    }
    // Returns at once when the state is no longer what was seen; wakes on Set, an announcement, a signal or the
    // time limit.
    rtl::waitword::Wait(state_, s | kSleepers, left);
  }
}

void ManualResetEvent::Wait() { Block(-1); }

bool ManualResetEvent::WaitFor(int milliseconds) {
  if (IsSet()) return true;
  return milliseconds > 0 && Block(int64_t{milliseconds} * 1000000);
}

}  // namespace sys
