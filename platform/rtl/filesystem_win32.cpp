#include <windows.h>

#include "platform/rtl/filesystem.h"
#include "platform/rtl/locale.h"

namespace rtl {

// The wide API takes '\' and '/' alike: the text is only converted from the system code page.
FileSystemPath ToFileSystemPath(std::string_view path) {
  const std::u16string wide = DecodeToUtf16(path);
  return FileSystemPath(wide.begin(), wide.end());
}

// The 8-bit file functions read the system code page themselves.
std::string ToNarrowFileSystemPath(std::string_view path) { return std::string(path); }

AnsiString FromFileSystemPath(std::basic_string_view<FileSystemChar> name) {
  return AnsiString(EncodeFromUtf16(std::u16string(name.begin(), name.end())));
}

AnsiString TemporaryFolder() {
  wchar_t folder[MAX_PATH + 2];
  const DWORD n = GetTempPathW(static_cast<DWORD>(std::size(folder)), folder);
  if (n == 0 || n >= std::size(folder)) return AnsiString("C:\\");
  std::wstring path(folder, n);
  if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
  return FromFileSystemPath(path);
}

}  // namespace rtl
