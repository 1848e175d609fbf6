/*
 * File stream over a Win32 handle kept in handle_ as an integer. The constructor either stores an
 * open handle or throws, and the other methods work at the file pointer the system keeps for that
 * handle. Read and Write repeat the call until the count is met and return a shorter total on an
 * error or when no byte moves.
 */
#include <windows.h>

#include "platform/rtl/exception.h"
#include "platform/rtl/filesystem.h"
#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/stream.h"

namespace rtl {
namespace {

HANDLE Native(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

TFileStream::TFileStream(const AnsiString& path, int mode) {
  const FileSystemPath name = ToFileSystemPath(path.View());
  // Without these flags, another attempt to open, rename or delete the file would fail for as long
  // as the stream holds it.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // CREATE_ALWAYS empties a file that already exists, and the handle can read back what was
  // written.
  if (mode == fmCreate) {
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw EFCreateError(Format(consts::kFCreateError, {path}));
    handle_ = reinterpret_cast<intptr_t>(h);
    return;
  }
  const DWORD access = (mode & 3) == fmOpenWrite       ? GENERIC_WRITE
                       : (mode & 3) == fmOpenReadWrite ? GENERIC_READ | GENERIC_WRITE
                                                       : GENERIC_READ;
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open, as a file stream on a folder must not.
  HANDLE h = CreateFileW(name.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw EFOpenError(Format(consts::kFOpenError, {path}));
  handle_ = reinterpret_cast<intptr_t>(h);
}

TFileStream::~TFileStream() {
  if (Native(handle_) != INVALID_HANDLE_VALUE) CloseHandle(Native(handle_));
}

void TFileStream::SetSize(int64_t newSize) {
  // SetEndOfFile cuts or extends at the file pointer, so the pointer has to move to the new size;
  // the old position is kept to be put back afterwards.
  const int64_t position = Seek(0, SeekOrigin::Current);
  LARGE_INTEGER at;
  at.QuadPart = newSize;
  if (position < 0 || !SetFilePointerEx(Native(handle_), at, nullptr, FILE_BEGIN) || !SetEndOfFile(Native(handle_)))
    throw EWriteError(consts::kWriteError);
  // A position beyond the new end is pulled back to it: at 100, a new size of 40 leaves the
  // pointer at 40, while a new size of 200 returns it to 100.
  at.QuadPart = position < newSize ? position : newSize;
  SetFilePointerEx(Native(handle_), at, nullptr, FILE_BEGIN);
}

int32_t TFileStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  int32_t total = 0;
  while (total < count) {
    // At the end of a file ReadFile succeeds with zero bytes, so the count has to be tested too or
    // the loop would not end.
    DWORD n = 0;
    if (!ReadFile(Native(handle_), static_cast<uint8_t*>(buffer) + total, static_cast<DWORD>(count - total), &n,
                  nullptr) ||
        n == 0)
      break;
    total += static_cast<int32_t>(n);
  }
  return total;
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  int32_t total = 0;
  while (total < count) {
    DWORD n = 0;
    if (!WriteFile(Native(handle_), static_cast<const uint8_t*>(buffer) + total, static_cast<DWORD>(count - total),
                   &n, nullptr) ||
        n == 0)
      break;
    total += static_cast<int32_t>(n);
  }
  return total;
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
  const DWORD method = origin == SeekOrigin::Beginning ? FILE_BEGIN : origin == SeekOrigin::Current ? FILE_CURRENT : FILE_END;
  LARGE_INTEGER distance, result;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(Native(handle_), distance, &result, method)) return -1;
  return result.QuadPart;
}

}  // namespace rtl
