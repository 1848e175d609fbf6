// Waiting on a 32-bit word in memory until another thread changes it: the futex of Linux, WaitOnAddress of
// Windows. The building block of the platform's lock (lock.h) and manual-reset event (platform/sys/event.h).
// The wake calls need only the word's address, not the memory behind it: waking after the word's owner has gone
// is harmless (at worst a stranger wakes, and every waiter tolerates that).
#pragma once

#include <atomic>
#include <cstdint>

namespace rtl::waitword {

// Sleeps while `word` holds `expected`: returns at once when it does not, else when woken, at the time limit
// (`timeoutNs` >= 0; negative: no limit) or for no reason. The caller looks at the word again.
void Wait(std::atomic<uint32_t>& word, uint32_t expected, int64_t timeoutNs = -1);
void WakeOne(std::atomic<uint32_t>& word);
void WakeAll(std::atomic<uint32_t>& word);

}  // namespace rtl::waitword
