// Not through qualmex_test_support.h: windows.h names an enumerator IgnoreError, as qualmex32.h names a function.
#include <windows.h>

#include <cstddef>

namespace qualmex::testing {

void* MapPageBeforeGuard(size_t& page);
void UnmapPageBeforeGuard(void* area, size_t page);
bool RunningUnderWine();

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

// Wine's ntdll exports wine_get_version; Windows' does not.
bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace qualmex::testing
