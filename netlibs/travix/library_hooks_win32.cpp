#include <windows.h>

#include "library_hooks.h"

// `reserved` is set when the process exits, null when a host unloads the library.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) travix::OnLibraryLoad();
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) travix::OnLibraryUnload();
  return TRUE;
}
