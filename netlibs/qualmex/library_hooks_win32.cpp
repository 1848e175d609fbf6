#include <windows.h>

#include "netlibs/qualmex/library_hooks.h"

// `reserved` is set when the process exits, null when a host unloads the library.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) qualmex::OnLibraryLoad();
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) qualmex::OnLibraryUnload();
  return TRUE;
}
