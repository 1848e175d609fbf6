#include <pthread.h>
#include <sched.h>

#include "system.h"

namespace travix {

int ProcessorsOfThisProcess() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

bool SetCurrentThreadName(const char* name) { return pthread_setname_np(pthread_self(), name) == 0; }

bool CurrentThreadName(char* name, size_t size) { return pthread_getname_np(pthread_self(), name, size) == 0; }

}  // namespace travix
