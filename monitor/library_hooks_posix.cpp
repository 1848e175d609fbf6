/*
 * Lets the loader call the hooks at load, and at unload or process exit.
 */
#include "monitor/library_hooks.h"

namespace {

__attribute__((constructor)) void LoadHook() { monitor::OnLibraryLoad(); }
__attribute__((destructor)) void UnloadHook() { monitor::OnLibraryUnload(); }

}  // namespace
