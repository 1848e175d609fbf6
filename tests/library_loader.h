// Loading a library by its path as a host does (library_loader_posix.cpp: dlopen; library_loader_win32.cpp:
// LoadLibrary), for the end-to-end tests.
#pragma once

#include <string>

namespace orbtest {

// A handle, or null with the system's reason in `error`.
void* LoadLibraryAt(const char* path, std::string& error);
void* LibrarySymbol(void* handle, const char* name);
// Drops the handle; true when the library is no longer in the process afterwards.
bool UnloadLibrary(void* handle, const char* path);

}  // namespace orbtest
