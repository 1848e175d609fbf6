#include "netlibs/norvane/large_pages.h"

namespace norvane {

// Windows gives large pages only to a process holding the lock-pages privilege, and only through VirtualAlloc of
// whole large pages: a vector's buffer gets none. The hint does nothing here.
void AdviseLargePages(void*, size_t) {}

}  // namespace norvane
