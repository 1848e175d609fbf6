// Where a path meets the file system. Paths come as hosts write them (filepath.h): 8-bit text in the system code
// page, '\' or '/' between folders. Every file the platform opens, creates, renames or removes, and every path it
// hands to a library that opens the file itself, is named through these conversions and nowhere else.
//
// Linux: a file name is the UTF-8 bytes of the text with '/' between folders: every '\' becomes '/', and the text is
// converted from the system code page (bytes the page does not define become U+FFFD). Names the system gives back
// (the module's path, TMPDIR) are converted from UTF-8 into the code page; characters it cannot hold become '?'.
// Windows: names are the UTF-16 texts of the wide API, which takes '\' and '/' alike.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/ansistring.h"

namespace rtl {

#ifdef _WIN32
using FileSystemChar = wchar_t;
#else
using FileSystemChar = char;
#endif
// A path in the file system's own form, as the system's file functions take it.
using FileSystemPath = std::basic_string<FileSystemChar>;

FileSystemPath ToFileSystemPath(std::string_view path);
// The path for a library that opens the file itself through the system's 8-bit file functions (the error and log
// library's log file, the RPC kernel's configuration file): on Linux the file system's form, on Windows the text
// unchanged (the 8-bit functions read the system code page there).
std::string ToNarrowFileSystemPath(std::string_view path);
// A name the file system or the system gave, as a path in the system code page.
AnsiString FromFileSystemPath(std::basic_string_view<FileSystemChar> name);

// The folder for temporary files, ending in a separator, in the system code page: TMPDIR when set (the system's
// temporary folder on Windows), else /tmp/.
AnsiString TemporaryFolder();

}  // namespace rtl
