/*
 * Implements the system services as thin layers over libc and the dynamic loader. They keep no
 * state of their own, and most report failure through the result: an empty text, null, false or
 * zeros.
 */
#include "platform/sys/system.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sys/utsname.h>
#include <time.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/filesystem.h"

namespace sys {

void Sleep(uint32_t milliseconds) {
  timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep writes the time left back into ts, so a signal neither shortens the sleep nor starts
  // it anew.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

uint32_t GetTickCount() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Worked out in 64 bits and cut to 32 only at the end, which gives the wrap at 2^32.
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000);
}

int LastOsError() { return errno; }
void SetLastOsError(int error) { errno = error; }

std::string OsErrorText(int error) {
  char buf[256];
  // GNU strerror_r returns the text (possibly not in buf).
  const char* text = strerror_r(error, buf, sizeof buf);
  return text ? text : "";
}

std::string ModuleFileName(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname || !info.dli_fname[0]) return {};
  char resolved[PATH_MAX];
  // realpath makes the loader's name absolute and resolves links; when it fails, the name is used
  // as the loader gave it.
  return rtl::FromFileSystemPath(realpath(info.dli_fname, resolved) ? resolved : info.dli_fname).ToStd();
}

void* ModuleHandle(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info)) return nullptr;
  return info.dli_fbase;
}

void SetEnvironment(const char* name, const char* value) {
  if (value) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

bool RunningUnderWine() { return false; }

bool WatchForks(void (*prepare)(), void (*parent)(), void (*child)()) {
  return pthread_atfork(prepare, parent, child) == 0;
}

void OsVersion(int& major, int& minor) {
  major = minor = 0;
  utsname u{};
  // A release such as "6.8.0-generic" gives 6 and 8; parsing stops at the second dot. If uname
  // fails, both stay 0.
  if (uname(&u) == 0) std::sscanf(u.release, "%d.%d", &major, &minor);
}

}  // namespace sys
