#include "platform/rtl/waitword.h"

#include <windows.h>

namespace rtl::waitword {

void Wait(std::atomic<uint32_t>& word, uint32_t expected, int64_t timeoutNs) {
  DWORD milliseconds = INFINITE;
  if (timeoutNs >= 0) {
    // Rounded up, so that a short wait sleeps at all; at most just below INFINITE.
    const int64_t ms = (timeoutNs + 999999) / 1000000;
    milliseconds = ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms);
  }
  WaitOnAddress(&word, &expected, sizeof expected, milliseconds);
}

void WakeOne(std::atomic<uint32_t>& word) { WakeByAddressSingle(&word); }

void WakeAll(std::atomic<uint32_t>& word) { WakeByAddressAll(&word); }

}  // namespace rtl::waitword
