#include "platform/rtl/lock.h"

#include <windows.h>

namespace rtl {
namespace {

// The word is the SRWLOCK: SRWLOCK_INIT is all zero bits, like the word's initial value.
static_assert(sizeof(SRWLOCK) == sizeof(std::atomic<uint32_t>), "SRWLOCK is one pointer of the 32-bit system");

PSRWLOCK Native(std::atomic<uint32_t>& word) { return reinterpret_cast<PSRWLOCK>(&word); }

}  // namespace

void Lock::lock() noexcept { AcquireSRWLockExclusive(Native(word_)); }
bool Lock::try_lock() noexcept { return TryAcquireSRWLockExclusive(Native(word_)) != 0; }
void Lock::unlock() noexcept { ReleaseSRWLockExclusive(Native(word_)); }

}  // namespace rtl
