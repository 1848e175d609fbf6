#include "platform/rtl/largepages.h"

namespace rtl {

// Windows gives large pages only to a process holding the lock-pages privilege, and only through VirtualAlloc of
// whole large pages: a heap block gets none. The hint does nothing here.
void AdviseLargePages(void*, size_t) {}

}  // namespace rtl
