// Looking for a hand-over without sleeping, for a bounded while: a hand-over that comes within microseconds then
// costs no sleep and wake-up in the kernel, which cost several microseconds each (more on a virtual machine). The one
// set of such helpers of the tree: header-only, so that the stand-in libraries follow the same rules without
// linking the platform. None of them touches a lock of its own.
#pragma once

#if defined(_WIN32)
#include <pthread.h>  // the thread library's count of the process's affinity mask, without the system's headers
#else
#include <sched.h>
#endif

#include <chrono>
#include <mutex>
#include <thread>

namespace sys {

inline constexpr std::chrono::microseconds kSpinTime{50};

// Looking only pays while the thread that hands over has a processor of its own: false when the process may run
// on one processor only. Read once per process.
inline bool MaySpin() {
  static const bool maySpin = [] {
#if defined(_WIN32)
    return pthread_num_processors_np() >= 2;
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) >= 2;
#endif
  }();
  return maySpin;
}

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Calls `ready` with a pause between calls until it returns true (then true) or `limit` has passed (then false);
// false at once where spinning does not pay. Yields the processor now and then, so that a thread it waits for that
// shares its processor is not kept from running. `ready` should read atomics, or make one non-blocking system call.
template <typename Ready>
bool SpinUntil(Ready ready, std::chrono::microseconds limit = kSpinTime) {
  if (limit.count() <= 0 || !MaySpin()) return false;
  const auto end = std::chrono::steady_clock::now() + limit;
  for (unsigned round = 0;; ++round) {
    if (ready()) return true;
    CpuRelax();
    if ((round & 63) == 63) std::this_thread::yield();
    if ((round & 15) == 15 && std::chrono::steady_clock::now() >= end) return ready();
  }
}

// Takes `lk`'s mutex, trying for a short while before sleeping on it: for mutexes whose critical sections are
// short, where a thread that sleeps on the mutex costs its releaser and itself a wake-up.
inline void LockSoon(std::unique_lock<std::mutex>& lk) {
  if (lk.try_lock()) return;
  if (MaySpin()) {
    for (int i = 0; i < 200; ++i) {
      CpuRelax();
      if (lk.try_lock()) return;
    }
  }
  lk.lock();
}

inline std::unique_lock<std::mutex> LockSoon(std::mutex& m) {
  std::unique_lock<std::mutex> lk(m, std::defer_lock);
  LockSoon(lk);
  return lk;
}

}  // namespace sys
