/*
 * Loads libraries through dlopen; unloading drops the handle, then probes with RTLD_NOLOAD, which
 * loads nothing but adds a reference that must be dropped again.
 */
#include <dlfcn.h>

#include "tests/library_loader.h"

namespace orbtest {

void* LoadLibraryAt(const char* path, std::string& error) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!handle) error = dlerror();
  return handle;
}

void* LibrarySymbol(void* handle, const char* name) { return dlsym(handle, name); }

bool UnloadLibrary(void* handle, const char* path) {
  dlclose(handle);
  void* still = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (still) dlclose(still);
  return still == nullptr;
}

}  // namespace orbtest
