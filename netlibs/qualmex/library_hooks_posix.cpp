#include "netlibs/qualmex/library_hooks.h"

namespace {

__attribute__((constructor)) void LoadHook() { qualmex::OnLibraryLoad(); }
__attribute__((destructor)) void UnloadHook() { qualmex::OnLibraryUnload(); }

}  // namespace
