// Threads a library starts for itself take no signal meant for the host: while one of these lives, the calling
// thread blocks every signal but those a fault raises (a fault in the thread must still reach the host's or a
// sanitizer's handler), so that a thread it creates inherits that mask. Windows delivers no signals to threads:
// there it does nothing. Header-only, so that the stand-in libraries use the same rule.
#pragma once

#if !defined(_WIN32)
#include <pthread.h>
#include <signal.h>
#endif

namespace sys {

#if defined(_WIN32)

class HostSignalsBlocked {
 public:
  HostSignalsBlocked() {}  // user-provided: a guard that does nothing is still no unused variable
  HostSignalsBlocked(const HostSignalsBlocked&) = delete;
  HostSignalsBlocked& operator=(const HostSignalsBlocked&) = delete;
};

#else

class HostSignalsBlocked {
 public:
  HostSignalsBlocked() {
    sigset_t blocked;
    sigfillset(&blocked);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&blocked, fault);
    restore_ = pthread_sigmask(SIG_BLOCK, &blocked, &previous_) == 0;
  }
  ~HostSignalsBlocked() {
    if (restore_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  HostSignalsBlocked(const HostSignalsBlocked&) = delete;
  HostSignalsBlocked& operator=(const HostSignalsBlocked&) = delete;

 private:
  sigset_t previous_{};
  bool restore_ = false;
};

#endif

}  // namespace sys
