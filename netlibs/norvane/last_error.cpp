#include "netlibs/norvane/last_error.h"

#include <algorithm>
#include <cstring>

namespace norvane {
namespace {
// A plain buffer: a thread-local with a destructor would keep the library from being unloaded while the thread
// lives.
thread_local char tLastError[kLastErrorCapacity];
}  // namespace

void ClearLastError() { tLastError[0] = 0; }

void SetLastError(std::string text) {
  const size_t n = std::min(text.size(), kLastErrorCapacity - 1);
  std::memcpy(tLastError, text.data(), n);
  tLastError[n] = 0;
}

const char* LastErrorText() { return tLastError; }

}  // namespace norvane
