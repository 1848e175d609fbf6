#include "netlibs/qualmex/log_file.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "qualmex32.h"

namespace qualmex {
namespace {

bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

// The calling thread's last successful Point, as it left the log. Plain data: a thread-local with a destructor
// would keep the library from being unloaded.
struct LastPoint {
  const void* log = nullptr;
  uint64_t generation = 0;
  int32_t maxFileSize = 0;
  int32_t maxLineSize = 0;
  size_t length = 0;
  char path[256] = {};

  bool Matches(const void* l, uint64_t g, std::string_view p, int32_t file, int32_t line) const {
    return log == l && generation == g && maxFileSize == file && maxLineSize == line &&
           std::string_view(path, length) == p;
  }
};
thread_local LastPoint tLastPoint;

}  // namespace

LogFile::~LogFile() { Close(); }

int32_t LogFile::Point(std::string_view path, int32_t maxFileSize, int32_t maxLineSize) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return QUALMEX_ERR_INVALID_ARGUMENT;
  LastPoint& last = tLastPoint;
  if (last.Matches(this, generation_.load(std::memory_order_acquire), path, maxFileSize, maxLineSize))
    return QUALMEX_OK;
  std::lock_guard lock(mutex_);
  if (maxFileSize_ != maxFileSize || maxLineSize_ != maxLineSize) generation_.fetch_add(1, std::memory_order_release);
  maxFileSize_ = maxFileSize;
  maxLineSize_ = maxLineSize;
  if (path != path_ || fd_ < 0) {
    CloseLocked();
    path_.assign(path);
    if (!OpenLocked()) return QUALMEX_ERR_OPEN;
  }
  if (path.size() < sizeof last.path) {
    last.log = this;
    last.generation = generation_.load(std::memory_order_relaxed);
    last.maxFileSize = maxFileSize;
    last.maxLineSize = maxLineSize;
    last.length = path.size();
    std::memcpy(last.path, path.data(), path.size());
  }
  return QUALMEX_OK;
}

int32_t LogFile::Append(char* line, size_t length) {
  std::lock_guard lock(mutex_);
  if (path_.empty()) return QUALMEX_OK;
  const size_t limit = LineLimitLocked();
  if (limit > 0 && length > limit) {
    length = limit;
    line[length - 1] = '\n';
  }
  if (fd_ < 0 || (!UnchangedSinceLastLookLocked() && !StillAtPathLocked())) {
    CloseLocked();
    OpenLocked();
  }
  if (fd_ >= 0 && maxFileSize_ > 0 && size_ > 0 && size_ + length > static_cast<uint64_t>(maxFileSize_)) {
    RotateLocked();
  }
  if (fd_ < 0 || !WriteAll(fd_, line, length)) return QUALMEX_ERR_WRITE;
  size_ += length;
  return QUALMEX_OK;
}

void LogFile::Close() {
  std::lock_guard lock(mutex_);
  CloseLocked();
  std::string().swap(path_);  // releases the memory too: the unload step must leave nothing allocated
  if (notifyFd_ >= 0) ::close(notifyFd_);
  notifyFd_ = -1;
}

void LogFile::BeforeFork() { mutex_.lock(); }

void LogFile::AfterForkInParent() { mutex_.unlock(); }

void LogFile::AfterForkInChild() {
  if (notifyFd_ >= 0) ::close(notifyFd_);  // the parent keeps its own
  notifyFd_ = -1;
  watch_ = -1;
  if (fd_ >= 0) WatchLocked();
  mutex_.unlock();
}

bool LogFile::OpenLocked() {
  generation_.fetch_add(1, std::memory_order_release);
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd_ < 0) return false;
  struct stat info {};
  const bool known = ::fstat(fd_, &info) == 0;
  size_ = known ? static_cast<uint64_t>(info.st_size) : 0;
  device_ = known ? info.st_dev : 0;
  inode_ = known ? info.st_ino : 0;
  WatchLocked();
  return true;
}

void LogFile::WatchLocked() {
  if (notifyFd_ < 0) notifyFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notifyFd_ < 0) return;
  watch_ = ::inotify_add_watch(notifyFd_, path_.c_str(), IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);
  // The watch is on whatever the path named a moment after the open: make sure that is the open file.
  if (watch_ >= 0 && !StillAtPathLocked()) UnwatchLocked();
}

void LogFile::UnwatchLocked() {
  if (watch_ >= 0) ::inotify_rm_watch(notifyFd_, watch_);
  watch_ = -1;
  UnchangedSinceLastLookLocked();  // drops what the watch reported
}

bool LogFile::UnchangedSinceLastLookLocked() {
  if (notifyFd_ < 0) return false;
  // A removal, a move or a change of the link count; or the end of a watch. Each only sends the path to be looked
  // up again.
  alignas(inotify_event) char events[4096];
  bool changed = false;
  for (;;) {
    const ssize_t n = ::read(notifyFd_, events, sizeof events);
    if (n > 0) {
      changed = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return !changed && watch_ >= 0;
}

bool LogFile::StillAtPathLocked() const {
  struct stat info {};
  return ::stat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
}

void LogFile::CloseLocked() {
  generation_.fetch_add(1, std::memory_order_release);
  UnwatchLocked();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

// On a failed rename the current file is kept and grows past the limit; a failed open leaves no file open.
void LogFile::RotateLocked() {
  const std::string older = path_ + ".1";
  if (std::rename(path_.c_str(), older.c_str()) != 0) return;
  CloseLocked();
  OpenLocked();
}

size_t LogFile::LineLimitLocked() const {
  size_t limit = maxLineSize_ > 0 ? static_cast<size_t>(maxLineSize_) : 0;
  if (maxFileSize_ > 0 && (limit == 0 || static_cast<size_t>(maxFileSize_) < limit)) {
    limit = static_cast<size_t>(maxFileSize_);
  }
  return limit;
}

}  // namespace qualmex
