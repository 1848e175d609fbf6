// Paths as hosts write them: 8-bit texts in the system code page in which '\' and '/' both end a folder, on Linux as
// on Windows, and ':' ends a drive ("C:\cfg\bar.ini", "..\cfg\bar.ini", "out/n1/"). These rules read the text only;
// filesystem.h turns such a path into the file system's own form where it meets the file system.
#pragma once

#include <string_view>

#include "platform/rtl/ansistring.h"

namespace rtl {

// The characters that end a folder or a drive in a path: '\', '/' and ':'.
inline constexpr std::string_view kPathEnds = "\\/:";

inline bool IsPathEnd(char c) { return c == '\\' || c == '/' || c == ':'; }

// The file name: the part after the last '\', '/' or ':' (the whole path when it has none).
std::string_view ExtractFileName(std::string_view path);
// The folder: the path up to and including its last '\', '/' or ':' (empty when it has none).
std::string_view ExtractFilePath(std::string_view path);
// The path without its extension: cut at the last '.' when no '\', '/' or ':' follows it ("C:\mon.d\hall" keeps its
// dot, which is a folder's).
std::string_view WithoutFileExt(std::string_view path);
// The extension replaced by `extension`, or `extension` appended when the file name has none: "hall.ini" with ".log"
// gives "hall.log", "C:\mon.d\hall" gives "C:\mon.d\hall.log".
AnsiString ChangeFileExt(std::string_view path, std::string_view extension);

}  // namespace rtl
