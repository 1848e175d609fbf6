// Manual-reset event: stays set until reset; a wait on a set event returns at once. Waits have no time limit.
//
// A waiter sleeps in the kernel on the event's word (platform/rtl/waitword.h: a futex on Linux, WaitOnAddress on
// Windows); Set makes a system call only when a waiter sleeps. A setter that knows it will set
// the event within microseconds may say so first (AnnounceSet): a sleeping waiter is woken then, while the setter
// finishes its work, and looks for the Set without sleeping again, so that the hand-over costs no wake-up after
// the Set. A waiter may destroy the event as soon as its wait has returned: Set touches no memory of the event after
// releasing the waiters.
#pragma once

#include <atomic>
#include <cstdint>

namespace sys {

class ManualResetEvent {
 public:
  explicit ManualResetEvent(bool initiallySet = false) : state_(initiallySet ? kSet : 0) {}
  ManualResetEvent(const ManualResetEvent&) = delete;
  ManualResetEvent& operator=(const ManualResetEvent&) = delete;

  void Set();
  // Set follows soon. Does nothing on a host with one processor, where a waiter that looks without sleeping
  // would take the processor from the setter.
  void AnnounceSet();
  void Reset();
  void Wait();
  // Waits at most the given milliseconds; true when the event is set.
  bool WaitFor(int milliseconds);
  bool IsSet() const;

 private:
  static constexpr uint32_t kSet = 1;        // the event is set
  static constexpr uint32_t kSleepers = 2;   // a waiter sleeps, or is about to, in the kernel on state_
  static constexpr uint32_t kAnnounced = 4;  // AnnounceSet was called since the last Set or Reset

  // Sleeps until set or until `timeoutNs` (negative: no limit) has passed, looking without sleeping for a while
  // once the Set has been announced; true when set.
  bool Block(int64_t timeoutNs);
  // Looks for the Set for a while; true when it came.
  bool SpinForSet() const;

  std::atomic<uint32_t> state_;
};

}  // namespace sys
