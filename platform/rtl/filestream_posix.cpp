/*
 * File stream over a POSIX descriptor kept in handle_. The constructor either leaves an open
 * descriptor or throws, so the other methods use it unchecked. Read and Write repeat the system
 * call until the count is met and report a shorter total when it stops early.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rtl/exception.h"
#include "platform/rtl/filesystem.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/stream.h"

namespace rtl {

TFileStream::TFileStream(const AnsiString& path, int mode) {
  const FileSystemPath name = ToFileSystemPath(path.View());
  if (mode == fmCreate) {
    handle_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle_ < 0) throw EFCreateError(Format(consts::kFCreateError, {path}));
    return;
  }
  // The low two bits of the mode choose the access; a value that is neither write nor read-write
  // opens for reading.
  int flags = (mode & 3) == fmOpenWrite ? O_WRONLY : (mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
  handle_ = ::open(name.c_str(), flags | O_CLOEXEC);
  if (handle_ < 0) throw EFOpenError(Format(consts::kFOpenError, {path}));
  struct stat st;
  // open() succeeds on a folder for reading, so folders are refused here. The destructor does not
  // run when a constructor throws, hence the close by hand.
  if (::fstat(Fd(), &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(Fd());
    handle_ = -1;
    throw EFOpenError(Format(consts::kFOpenError, {path}));
  }
}

TFileStream::~TFileStream() {
  if (handle_ >= 0) ::close(Fd());
}

void TFileStream::SetSize(int64_t newSize) {
  if (::ftruncate(Fd(), newSize) != 0) throw EWriteError(consts::kWriteError);
}

int32_t TFileStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  int32_t total = 0;
  while (total < count) {
    ssize_t n = ::read(Fd(), static_cast<uint8_t*>(buffer) + total, count - total);
    // A signal that arrives before any byte has moved is no end of file: the call is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += static_cast<int32_t>(n);
  }
  return total;
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  int32_t total = 0;
  while (total < count) {
    ssize_t n = ::write(Fd(), static_cast<const uint8_t*>(buffer) + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += static_cast<int32_t>(n);
  }
  return total;
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
  int whence = origin == SeekOrigin::Beginning ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(Fd(), offset, whence);
  return r < 0 ? -1 : r;
}

}  // namespace rtl
