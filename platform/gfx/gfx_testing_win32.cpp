#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gfx/gfx_testing.h"
#include "platform/gfx/wic_win32.h"

// After the graphics headers: windows.h defines some of their names (GetRValue, ANSI_CHARSET) as macros.
#include <windows.h>

namespace gfx::testing {

TBitmap ReadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    return wic::Decode(bytes.data(), bytes.size(), uint64_t{1} << 28, wic::FileKind::Png);
  } catch (...) {
    return {};
  }
}

// Wine's ntdll exports wine_get_version; Windows' does not.
bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace gfx::testing
