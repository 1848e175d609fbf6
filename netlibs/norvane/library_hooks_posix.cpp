/*
 * Binds loading to OnLibraryLoad followed by registration of the fork handlers, and unloading to
 * OnLibraryUnload.
 */
#include <pthread.h>

#include "netlibs/norvane/library_hooks.h"

namespace {

__attribute__((constructor)) void LoadHook() {
  norvane::OnLibraryLoad();
  pthread_atfork(norvane::BeforeFork, norvane::AfterForkInParent, norvane::AfterForkInChild);
}
__attribute__((destructor)) void UnloadHook() { norvane::OnLibraryUnload(); }

}  // namespace
