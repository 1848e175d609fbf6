#include "library_hooks.h"

namespace {

__attribute__((constructor)) void LoadHook() { travix::OnLibraryLoad(); }
__attribute__((destructor)) void UnloadHook() { travix::OnLibraryUnload(); }

}  // namespace
