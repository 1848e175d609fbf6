/*
 * Keeps a mutex-guarded map from module to procedures; entries are copied in and out, so callers
 * never hold a reference into it.
 */
#include "netlibs/norvane/module_registry.h"

#include <new>

namespace norvane {

ModuleRegistry& ModuleRegistry::Instance() {
  alignas(ModuleRegistry) static unsigned char storage[sizeof(ModuleRegistry)];
  // Placement new into static storage registers no destructor, so late callers still find a live
  // registry.
  static ModuleRegistry* const registry = new (storage) ModuleRegistry();
  return *registry;
}

void ModuleRegistry::Clear() {
  std::lock_guard lock(mutex_);
  decltype(modules_)().swap(modules_);  // frees the bucket array too
}

void ModuleRegistry::Set(void* module, const ModuleProcs& procs) {
  std::lock_guard lock(mutex_);
  modules_[module] = procs;
}

bool ModuleRegistry::Find(void* module, ModuleProcs& out) const {
  std::lock_guard lock(mutex_);
  const auto it = modules_.find(module);
  if (it == modules_.end()) return false;
  out = it->second;
  return true;
}

}  // namespace norvane
