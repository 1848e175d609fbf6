// Operating-system threads as the platform offers them: create one running a procedure at once, wait for its end
// without a time limit, close the handle. A thread ends by returning from its procedure (exit code 0). A thread takes
// no signal meant for the host (signal_mask.h).
#pragma once

#include <functional>
#include <memory>

namespace sys {

class Thread {
 public:
  // Starts the thread at once with the default stack size. Raises rtl::EOSError when the system refuses.
  explicit Thread(std::function<void()> body);
  ~Thread();  // Joins the thread if it was not waited for; never leaves it running in freed memory.
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  void WaitFor();  // no time limit
  bool Finished() const;
  // In the child of a fork, where the thread does not exist: forget it, so that destroying this object waits for
  // nothing.
  void DisownAfterFork();

 struct State;  // shared with the thread's start routine

 private:
  std::unique_ptr<State> state_;
};

// Numeric id of the calling thread as the operating system knows it.
long CurrentThreadId();

}  // namespace sys
