#include <windows.h>

#include "monitor/library_hooks.h"

// `reserved` is set when the process exits, null when a host unloads the library.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) monitor::OnLibraryLoad();
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) monitor::OnLibraryUnload();
  return TRUE;
}
