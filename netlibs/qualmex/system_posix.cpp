/*
 * Implements the file, clock, thread and error-text primitives of qualmex::os on Linux.
 * OpenForAppend returns a descriptor along with the device and inode numbers of what it opened;
 * StillAt later compares these with what the path names now. FileWatch uses inotify to tell
 * whether that lookup is needed at all.
 */
#include "netlibs/qualmex/system.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qualmex::os {

File OpenForAppend(const std::string& path, uint64_t& size, FileIdentity& identity) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return kNoFile;
  struct stat info {};
  // If fstat fails the file still opens, with size 0 and an empty identity.
  const bool known = ::fstat(fd, &info) == 0;
  size = known ? static_cast<uint64_t>(info.st_size) : 0;
  identity = known ? FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)} : FileIdentity{};
  return fd;
}

bool WriteAll(File file, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(static_cast<int>(file), data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part: of 100 bytes with 60 taken, the next round offers the last 40.
    data += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

void Close(File file) {
  if (file != kNoFile) ::close(static_cast<int>(file));
}

bool StillAt(File, const std::string& path, const FileIdentity& identity) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 &&
         FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)} == identity;
}

bool FileWatch::Start(const std::string& path) {
  // Ends the old watch first, so that its events are not taken for changes to the new path.
  End();
  if (instance_ < 0) instance_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (instance_ < 0) return false;
  // While a descriptor keeps a removed file alive, IN_DELETE_SELF does not come yet; the lower
  // link count arrives as IN_ATTRIB.
  watch_ = ::inotify_add_watch(instance_, path.c_str(), IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);
  return watch_ >= 0;
}

void FileWatch::End() {
  if (watch_ >= 0) ::inotify_rm_watch(instance_, watch_);
  watch_ = -1;
  Unchanged();  // drops what the watch reported
}

bool FileWatch::Unchanged() {
  if (instance_ < 0) return false;
  // A removal, a move or a change of the link count; or the end of a watch. Each only sends the path to be looked
  // up again.
  alignas(inotify_event) char events[4096];
  bool changed = false;
  // Empties the non-blocking queue, so a change is reported by one call only and the caller must
  // act on it then.
  for (;;) {
    const ssize_t n = ::read(instance_, events, sizeof events);
    if (n > 0) {
      changed = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return !changed && watch_ >= 0;
}

void FileWatch::Release() {
  // Closing the instance also frees its watch.
  if (instance_ >= 0) ::close(instance_);
  instance_ = -1;
  watch_ = -1;
}

bool Rename(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

uint32_t CurrentThreadId() { return static_cast<uint32_t>(::gettid()); }

timespec WallClockNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

void LocalTime(time_t seconds, tm& out) { localtime_r(&seconds, &out); }

const char* ErrorText(uint32_t code, char* buffer, size_t size) {
  // GNU strerror_r: returns either `buffer` or a static text, always zero-ended.
  const char* text = strerror_r(static_cast<int>(code), buffer, size);
  // Copied so that the result is in `buffer` either way.
  if (text != buffer) std::snprintf(buffer, size, "%s", text);
  return buffer;
}

LastErrorKeeper::LastErrorKeeper() : saved_(errno) {}
LastErrorKeeper::~LastErrorKeeper() { errno = saved_; }

}  // namespace qualmex::os
