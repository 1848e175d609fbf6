// The platform's lock: exclusive, not recursive, constant-initialised and trivially destructible on every system,
// so that a lock at namespace scope (constinit) is usable before any constructor runs and while the process exits,
// and registers no exit handler. An SRWLOCK on Windows, a futex word on Linux. Meets the standard's Lockable
// requirements (std::lock_guard, std::unique_lock).
#pragma once

#include <atomic>
#include <cstdint>

namespace rtl {

class Lock {
 public:
  constexpr Lock() noexcept = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  void lock() noexcept;
  bool try_lock() noexcept;
  void unlock() noexcept;

 private:
  // 0 is unlocked on both systems. Linux: 1 locked, 2 locked with sleepers (lock_posix.cpp). Windows: the SRWLOCK
  // itself, one pointer of the 32-bit system (lock_win32.cpp).
  std::atomic<uint32_t> word_{0};
};

}  // namespace rtl
