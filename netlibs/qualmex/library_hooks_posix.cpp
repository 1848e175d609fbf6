/*
 * Ties the library's setup and cleanup to its loading and unloading, and registers its fork
 * handlers at load.
 */
#include <pthread.h>

#include "netlibs/qualmex/library_hooks.h"

namespace {

__attribute__((constructor)) void LoadHook() {
  qualmex::OnLibraryLoad();
  pthread_atfork(qualmex::BeforeFork, qualmex::AfterForkInParent, qualmex::AfterForkInChild);
}
__attribute__((destructor)) void UnloadHook() { qualmex::OnLibraryUnload(); }

}  // namespace
