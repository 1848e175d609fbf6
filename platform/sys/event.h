// Manual-reset event: stays set until reset; a wait on a set event returns at once. Waits have no time limit.
//
// A waiter first spins for a few tens of microseconds (only on hosts with more than two processors), then sleeps
// in the kernel; Set makes a system call only when a waiter sleeps. A waiter may destroy the event as soon as its
// wait has returned: Set touches no memory of the event after releasing the waiters.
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
  void Reset();
  void Wait();
  // Waits at most the given milliseconds (spinning included); true when the event is set.
  bool WaitFor(int milliseconds);
  bool IsSet() const;

 private:
  static constexpr uint32_t kSet = 1;       // the event is set
  static constexpr uint32_t kSleepers = 2;  // a waiter sleeps, or is about to, in the kernel on state_

  // Spins, then sleeps, until set or until `timeoutNs` (negative: no limit) has passed; true when set.
  bool SpinThenBlock(int64_t timeoutNs);
  // Sleeps until set or until `timeoutNs` (negative: no limit) has passed; true when set.
  bool Block(int64_t timeoutNs);

  std::atomic<uint32_t> state_;
};

}  // namespace sys
