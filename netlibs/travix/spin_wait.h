// Bounded spinning before a thread sleeps: a hand-over that comes within a few tens of microseconds then costs no
// sleep and wake-up in the kernel, which cost several microseconds each.
#pragma once

#include <chrono>
#include <mutex>
#include <thread>

#include "system.h"

namespace travix {

inline constexpr std::chrono::microseconds kSpinTime{50};

// Spinning only pays while the thread that hands over has a processor of its own.
inline bool MaySpin() {
  static const bool maySpin = ProcessorsOfThisProcess() >= 2;
  return maySpin;
}

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Polls `ready` with a pause between looks until it returns true (then true) or `limit` has passed (then false).
// Touches no lock: `ready` should read atomics only. Yields now and then, so that a thread it waits for that shares
// its processor is not kept from running.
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

// Takes `lk`'s mutex, trying for a short while before sleeping on it: the critical sections behind it are short,
// and a thread that sleeps on a mutex costs a wake-up to its releaser and itself.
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

}  // namespace travix
