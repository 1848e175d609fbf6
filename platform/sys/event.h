// Manual-reset event: stays set until reset; a wait on a set event returns at once. Waits have no time limit.
#pragma once

#include <condition_variable>
#include <mutex>

namespace sys {

class ManualResetEvent {
 public:
  explicit ManualResetEvent(bool initiallySet = false) : set_(initiallySet) {}
  void Set();
  void Reset();
  void Wait();
  // For tests and diagnostics only: waits at most the given milliseconds; true when the event is set.
  bool WaitFor(int milliseconds);
  bool IsSet();

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool set_;
};

}  // namespace sys
