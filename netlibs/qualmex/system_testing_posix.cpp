/*
 * Maps two adjacent pages and makes the second inaccessible, so that an access running past the
 * first faults at once.
 */
#include <sys/mman.h>
#include <unistd.h>

#include "netlibs/qualmex/qualmex_test_support.h"

namespace qualmex::testing {

void* MapPageBeforeGuard(size_t& page) {
  page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* area = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  if (mprotect(static_cast<char*>(area) + page, page, PROT_NONE) != 0) {
    munmap(area, 2 * page);
    return nullptr;
  }
  return area;
}

// `page` must be the size MapPageBeforeGuard reported, as both pages are unmapped together.
void UnmapPageBeforeGuard(void* area, size_t page) { munmap(area, 2 * page); }

bool RunningUnderWine() { return false; }

}  // namespace qualmex::testing
