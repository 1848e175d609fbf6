#include "netlibs/norvane/library_hooks.h"

namespace {

__attribute__((constructor)) void LoadHook() { norvane::OnLibraryLoad(); }
__attribute__((destructor)) void UnloadHook() { norvane::OnLibraryUnload(); }

}  // namespace
