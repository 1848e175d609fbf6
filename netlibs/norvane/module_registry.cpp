#include "netlibs/norvane/module_registry.h"

namespace norvane {

ModuleRegistry& ModuleRegistry::Instance() {
  static ModuleRegistry registry;
  return registry;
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
