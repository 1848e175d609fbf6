// Small operating-system services: sleep, tick count, the calling thread's last error, the file path of the
// module that holds a given address, handlers around fork, the operating-system version, atomic increment and
// decrement.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace sys {

void Sleep(uint32_t milliseconds);
// Milliseconds since an arbitrary start, wrapping at 2^32 like the platform's tick count.
uint32_t GetTickCount();

// The calling thread's last operating-system error (errno on Linux, GetLastError on Windows).
int LastOsError();
void SetLastOsError(int error);
std::string OsErrorText(int error);

// Full path of the shared object or executable that contains `address`, in the system code page; empty when none
// is found.
std::string ModuleFileName(const void* address);
// An opaque handle of that module (its load base), or null.
void* ModuleHandle(const void* address);

// Sets an environment variable of the process (as the C runtime's getenv sees it); a null value removes it.
void SetEnvironment(const char* name, const char* value);

// True under Wine rather than Windows (always false elsewhere): Wine's codecs and file calls differ from Windows' in
// a few places, which tests say.
bool RunningUnderWine();

// Has the three procedures run around every fork() of the process: `prepare` in the forking thread before the
// fork, `parent` in it afterwards, `child` in the child's only thread. Handlers of a library are dropped when it is
// unloaded. False when the system refused them. A system without fork never calls them.
bool WatchForks(void (*prepare)(), void (*parent)(), void (*child)());

// Major and minor version of the operating system's kernel.
void OsVersion(int& major, int& minor);

// The counter wraps at the ends of its range, as the system's interlocked operations do; the new value is worked out
// in unsigned arithmetic so that the wrap is no signed overflow.
inline int32_t InterlockedIncrement(int32_t& value) {
  const int32_t old = std::atomic_ref<int32_t>(value).fetch_add(1, std::memory_order_acq_rel);
  return static_cast<int32_t>(static_cast<uint32_t>(old) + 1u);
}

inline int32_t InterlockedDecrement(int32_t& value) {
  const int32_t old = std::atomic_ref<int32_t>(value).fetch_sub(1, std::memory_order_acq_rel);
  return static_cast<int32_t>(static_cast<uint32_t>(old) - 1u);
}

}  // namespace sys
