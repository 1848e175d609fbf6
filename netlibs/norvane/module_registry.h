// The procedures each client module registered: how objects of that module are read and written, and how its
// texts, typed-value arrays and blocks are sized. Thread-safe. Never destroyed, like the client kernel: Clear, run
// when the library is unloaded, leaves it holding no memory.
#pragma once

#include <mutex>
#include <unordered_map>

#include "norvane.h"

namespace norvane {

struct ModuleProcs {
  NvReadPersistentProc read = nullptr;
  NvWritePersistentProc write = nullptr;
  NvSetStringLengthProc setStringLength = nullptr;
  NvSetArrayLengthProc setArrayLength = nullptr;
  NvReallocProc realloc = nullptr;
};

class ModuleRegistry {
 public:
  static ModuleRegistry& Instance();

  void Set(void* module, const ModuleProcs& procs);  // replaces an earlier registration of the module
  bool Find(void* module, ModuleProcs& out) const;
  void Clear();
  // Around fork: held across it.
  void BeforeFork() { mutex_.lock(); }
  void AfterFork() { mutex_.unlock(); }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<void*, ModuleProcs> modules_;
};

}  // namespace norvane
