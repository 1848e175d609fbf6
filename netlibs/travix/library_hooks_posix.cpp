/*
 * Runs the library's load and unload hooks from the loader, and registers its fork handlers after
 * loading.
 */
#include <pthread.h>

#include "library_hooks.h"

namespace {

__attribute__((constructor)) void LoadHook() {
  travix::OnLibraryLoad();
  pthread_atfork(travix::BeforeFork, travix::AfterForkInParent, travix::AfterForkInChild);
}
__attribute__((destructor)) void UnloadHook() { travix::OnLibraryUnload(); }

}  // namespace
