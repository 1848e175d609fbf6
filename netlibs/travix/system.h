// What the task library asks the operating system beyond its threads: the names of its threads (system_posix.cpp,
// system_win32.cpp).
#pragma once

#include <cstddef>

namespace travix {

// Names the calling thread (the system may keep only the first 15 characters); false when it refused.
bool SetCurrentThreadName(const char* name);
// The calling thread's name, zero-ended and cut to fit `size`; false when the system cannot tell.
bool CurrentThreadName(char* name, size_t size);

}  // namespace travix
