#include "platform/rtl/lock.h"

#include "platform/rtl/waitword.h"

namespace rtl {

// The three-state futex lock: 0 free, 1 held, 2 held and someone may sleep on it.
void Lock::lock() noexcept {
  uint32_t seen = 0;
  if (word_.compare_exchange_strong(seen, 1, std::memory_order_acquire, std::memory_order_relaxed)) return;
  if (seen != 2) seen = word_.exchange(2, std::memory_order_acquire);
  while (seen != 0) {
    waitword::Wait(word_, 2);
    seen = word_.exchange(2, std::memory_order_acquire);
  }
}

bool Lock::try_lock() noexcept {
  uint32_t seen = 0;
  return word_.compare_exchange_strong(seen, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void Lock::unlock() noexcept {
  if (word_.exchange(0, std::memory_order_release) == 2) waitword::WakeOne(word_);
}

}  // namespace rtl
