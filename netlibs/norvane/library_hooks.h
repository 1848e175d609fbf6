// The load and unload hooks of Norvane.dll, called by the system's loader: an ELF constructor and destructor on Linux
// (library_hooks_posix.cpp), DllMain on Windows (library_hooks_win32.cpp). On Windows the unload hook runs when a
// host unloads the library, not at process exit: by then the system has ended every other thread, whatever they
// held stays held, and the process's memory goes with it. No hook waits for a thread there (the loader lock).
#pragma once

namespace norvane {

void OnLibraryLoad();
void OnLibraryUnload();

// Around every fork() of the process, registered by the load hook: `BeforeFork` in the forking thread, then
// `AfterForkInParent` there or `AfterForkInChild` in the child's only thread. Windows has no fork and never calls them.
void BeforeFork();
void AfterForkInParent();
void AfterForkInChild();

}  // namespace norvane
