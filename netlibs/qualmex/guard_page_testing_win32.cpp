// Not through qualmex_test_support.h: windows.h names an enumerator IgnoreError, as qualmex32.h names a function.
#include <windows.h>

#include <cstddef>

namespace qualmex::testing {

void* MapPageBeforeGuard(size_t& page);
void UnmapPageBeforeGuard(void* area, size_t page);

void* MapPageBeforeGuard(size_t& page) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  page = info.dwPageSize;
  void* area = VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  DWORD old = 0;
  if (area && !VirtualProtect(static_cast<char*>(area) + page, page, PAGE_NOACCESS, &old)) {
    VirtualFree(area, 0, MEM_RELEASE);
    return nullptr;
  }
  return area;
}

void UnmapPageBeforeGuard(void* area, size_t) { VirtualFree(area, 0, MEM_RELEASE); }

}  // namespace qualmex::testing
