#include "platform/gfx/savefile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "platform/rtl/exception.h"
#include "platform/rtl/filesystem.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"

namespace gfx {
namespace {

[[noreturn]] void RaiseCreateError(const rtl::AnsiString& path) {
  throw rtl::EFCreateError(rtl::Format(rtl::consts::kFCreateError, {path}));
}

// Makes a new file with an unused name in the target's folder; returns its descriptor and name, or -1 when the
// folder takes no new file.
int CreateBeside(const std::string& target, std::string& name) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::minstd_rand pick(std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + ".orbelin-save-";
    for (int i = 0; i < 8; ++i) name += kLetters[pick() % (sizeof(kLetters) - 1)];
    // The mode is the one a plain create gives, less the process's umask.
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) return fd;
    if (errno != EEXIST && errno != EINTR) break;
  }
  return -1;
}

// Whether the file at `target` may be replaced: a file this process could open for writing that is not marked
// read-only. A file without any write permission is read-only, as one with the platform's read-only attribute, and
// is kept even for a privileged process. A link is replaced itself, as before; a folder is left to the rename, which
// refuses it.
bool MayReplace(const std::string& target, const struct stat& existing) {
  if (!S_ISREG(existing.st_mode)) return true;
  if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0 || (errno != EACCES && errno != EROFS);
}

// Puts the finished file at `temporary` in the place of `target`. An existing file is swapped with the new one in
// one step and the old one, now under the temporary name, removed: a plain rename over an existing file makes ext4
// write the new file back inside the call (about 6 ms for a 6 MB picture), a swap does not. Readers still see the
// old file or the new one, never none. Where the file system cannot swap, or nothing is there, a plain rename.
void PutInPlace(const std::string& temporary, const std::string& target, const rtl::AnsiString& path) {
  struct stat existing;
  if (::lstat(target.c_str(), &existing) == 0 && !S_ISDIR(existing.st_mode) &&
      ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    if (::unlink(temporary.c_str()) == 0) return;
    // What was swapped out is not a file one may remove (a folder put there meanwhile): swap it back and fail.
    ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
    RaiseCreateError(path);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) RaiseCreateError(path);
}

}  // namespace

void SaveReplacing(const rtl::AnsiString& path, const std::function<void(rtl::TStream&)>& write) {
  const std::string target = rtl::ToFileSystemPath(path.View());
  // A zero byte would end the name early: the file made would not be the one named.
  if (target.find('\0') != std::string::npos) RaiseCreateError(path);
  struct stat existing;
  const bool exists = ::lstat(target.c_str(), &existing) == 0;
  if (exists && !MayReplace(target, existing)) RaiseCreateError(path);
  std::string temporary;
  const int fd = CreateBeside(target, temporary);
  if (fd < 0) RaiseCreateError(path);
  try {
    {
      // The new file keeps the permissions of the one it replaces, as writing over that file would.
      if (exists && S_ISREG(existing.st_mode)) ::fchmod(fd, existing.st_mode & 0777);
      rtl::TFileStream file(fd);
      write(file);
    }
    PutInPlace(temporary, target, path);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}

}  // namespace gfx
