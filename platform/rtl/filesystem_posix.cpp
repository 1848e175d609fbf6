/*
 * Converts names between the system code page and the UTF-8 form with '/' that the system calls
 * take.
 */
#include <cstdlib>

#include "platform/rtl/filesystem.h"
#include "platform/rtl/locale.h"

namespace rtl {

FileSystemPath ToFileSystemPath(std::string_view path) {
  std::string name = ToUtf8(path);
  // Replacing after the conversion is sound because in UTF-8 a '\' byte is never part of a longer
  // character.
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

std::string ToNarrowFileSystemPath(std::string_view path) { return ToFileSystemPath(path); }

AnsiString FromFileSystemPath(std::string_view name) { return AnsiString(FromUtf8(name)); }

AnsiString TemporaryFolder() {
  const char* set = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, so back() has a character to read.
  std::string folder = set && *set ? set : "/tmp";
  if (folder.back() != '/') folder += '/';
  return FromFileSystemPath(folder);
}

}  // namespace rtl
