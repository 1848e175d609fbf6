#include "platform/sys/event.h"

#include <chrono>

namespace sys {

void ManualResetEvent::Set() {
  std::lock_guard<std::mutex> g(lock_);
  set_ = true;
  changed_.notify_all();
}

void ManualResetEvent::Reset() {
  std::lock_guard<std::mutex> g(lock_);
  set_ = false;
}

void ManualResetEvent::Wait() {
  std::unique_lock<std::mutex> g(lock_);
  changed_.wait(g, [this] { return set_; });
}

bool ManualResetEvent::WaitFor(int milliseconds) {
  std::unique_lock<std::mutex> g(lock_);
  return changed_.wait_for(g, std::chrono::milliseconds(milliseconds), [this] { return set_; });
}

bool ManualResetEvent::IsSet() {
  std::lock_guard<std::mutex> g(lock_);
  return set_;
}

}  // namespace sys
