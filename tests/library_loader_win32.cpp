/*
 * Loads libraries through the Windows loader; unloading drops one reference, then looks the module
 * up by path without adding one.
 */
#include <windows.h>

#include <cstring>

#include "tests/library_loader.h"

namespace orbtest {

void* LoadLibraryAt(const char* path, std::string& error) {
  HMODULE module = LoadLibraryA(path);
  if (!module) error = "LoadLibrary error " + std::to_string(GetLastError());
  return module;
}

void* LibrarySymbol(void* handle, const char* name) {
  FARPROC proc = GetProcAddress(static_cast<HMODULE>(handle), name);
  void* address;
  // Copies the pointer's bytes, as static_cast cannot turn a function pointer into void*.
  std::memcpy(&address, &proc, sizeof address);
  return address;
}

bool UnloadLibrary(void* handle, const char* path) {
  FreeLibrary(static_cast<HMODULE>(handle));
  HMODULE still = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path, &still);
  return still == nullptr;
}

}  // namespace orbtest
