/*
 * Names threads through pthreads; Linux refuses a name longer than 15 characters, without cutting
 * it.
 */
#include <pthread.h>

#include "system.h"

namespace travix {

bool SetCurrentThreadName(const char* name) { return pthread_setname_np(pthread_self(), name) == 0; }

bool CurrentThreadName(char* name, size_t size) { return pthread_getname_np(pthread_self(), name, size) == 0; }

}  // namespace travix
