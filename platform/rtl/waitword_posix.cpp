/*
 * Passes the atomic's own memory to the kernel's futex calls, in the private form that serves
 * threads of one process.
 */
#include "platform/rtl/waitword.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace rtl::waitword {
namespace {

uint32_t* Address(std::atomic<uint32_t>& word) {
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);
  return reinterpret_cast<uint32_t*>(&word);
}

}  // namespace

void Wait(std::atomic<uint32_t>& word, uint32_t expected, int64_t timeoutNs) {
  timespec limit{};
  if (timeoutNs >= 0) {
    limit.tv_sec = static_cast<time_t>(timeoutNs / 1000000000);
    // The nanosecond part must stay below one second: 1500000000 becomes 1 s and 500000000 ns.
    limit.tv_nsec = static_cast<long>(timeoutNs % 1000000000);
  }
  // The kernel compares the word and goes to sleep as one step, so a wake that follows a change is
  // not lost.
  syscall(SYS_futex, Address(word), FUTEX_WAIT_PRIVATE, expected, timeoutNs >= 0 ? &limit : nullptr, nullptr, 0);
}

void WakeOne(std::atomic<uint32_t>& word) { syscall(SYS_futex, Address(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); }

void WakeAll(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, Address(word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace rtl::waitword
