#include "netlibs/qualmex/system.h"

#include <windows.h>

#include <cstdio>

namespace qualmex::os {

File OpenForAppend(const std::string& path, uint64_t& size, FileIdentity& identity) {
  // Shared for deleting too, so that the file may be rotated (renamed) while it is open.
  HANDLE h = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kNoFile;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(h, &info) != 0;
  size = known ? (uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow) : 0;
  identity = known ? FileIdentity{info.dwVolumeSerialNumber, uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow}
                   : FileIdentity{};
  return reinterpret_cast<File>(h);
}

bool WriteAll(File file, const char* data, size_t length) {
  while (length > 0) {
    DWORD written = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(file), data, static_cast<DWORD>(length), &written, nullptr) || written == 0)
      return false;
    data += written;
    length -= written;
  }
  return true;
}

void Close(File file) {
  if (file != kNoFile) CloseHandle(reinterpret_cast<HANDLE>(file));
}

// A file removed while open stays until its last handle closes, its deletion pending: it counts as gone.
bool StillAt(File file, const std::string& path, const FileIdentity& identity) {
  FILE_STANDARD_INFO standard{};
  if (GetFileInformationByHandleEx(reinterpret_cast<HANDLE>(file), FileStandardInfo, &standard, sizeof standard) &&
      standard.DeletePending)
    return false;
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return known &&
         FileIdentity{info.dwVolumeSerialNumber, uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow} == identity;
}

// Windows watches folders, not one file: nothing is watched, and the caller looks the path up before every line.
bool FileWatch::Start(const std::string&) { return false; }
void FileWatch::End() {}
bool FileWatch::Unchanged() { return false; }
void FileWatch::Release() {}

bool Rename(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

// FILETIME counts 100 ns from 1601; the Unix epoch is 11644473600 s later.
timespec WallClockNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const uint64_t ticks = (uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime) - 116444736000000000ull;
  timespec out{};
  out.tv_sec = static_cast<time_t>(ticks / 10000000);
  out.tv_nsec = static_cast<long>(ticks % 10000000 * 100);
  return out;
}

void LocalTime(time_t seconds, tm& out) { localtime_s(&out, &seconds); }

const char* ErrorText(uint32_t code, char* buffer, size_t size) {
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                                 static_cast<DWORD>(size), nullptr);
  if (n == 0) {
    std::snprintf(buffer, size, "system error %u", static_cast<unsigned>(code));
    return buffer;
  }
  // The system's texts end with a line break.
  size_t end = n < size ? n : size - 1;
  while (end > 0 && (buffer[end - 1] == '\n' || buffer[end - 1] == '\r' || buffer[end - 1] == ' ')) --end;
  buffer[end] = 0;
  return buffer;
}

LastErrorKeeper::LastErrorKeeper() : saved_(static_cast<int>(GetLastError())) {}
LastErrorKeeper::~LastErrorKeeper() { SetLastError(static_cast<DWORD>(saved_)); }

}  // namespace qualmex::os
