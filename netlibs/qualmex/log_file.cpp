#include "netlibs/qualmex/log_file.h"

#include <cstring>

#include "qualmex32.h"

namespace qualmex {
namespace {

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
  if (path != path_ || file_ == os::kNoFile) {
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
  if (file_ == os::kNoFile || (!watch_.Unchanged() && !StillAtPathLocked())) {
    CloseLocked();
    OpenLocked();
  }
  if (file_ != os::kNoFile && maxFileSize_ > 0 && size_ > 0 && size_ + length > static_cast<uint64_t>(maxFileSize_)) {
    RotateLocked();
  }
  if (file_ == os::kNoFile || !os::WriteAll(file_, line, length)) return QUALMEX_ERR_WRITE;
  size_ += length;
  return QUALMEX_OK;
}

void LogFile::Close() {
  std::lock_guard lock(mutex_);
  CloseLocked();
  std::string().swap(path_);  // releases the memory too: the unload step must leave nothing allocated
  watch_.Release();
}

void LogFile::BeforeFork() { mutex_.lock(); }

void LogFile::AfterForkInParent() { mutex_.unlock(); }

void LogFile::AfterForkInChild() {
  watch_.Release();  // the parent keeps its own
  if (file_ != os::kNoFile) WatchLocked();
  mutex_.unlock();
}

bool LogFile::OpenLocked() {
  generation_.fetch_add(1, std::memory_order_release);
  file_ = os::OpenForAppend(path_, size_, identity_);
  if (file_ == os::kNoFile) {
    size_ = 0;
    return false;
  }
  WatchLocked();
  return true;
}

void LogFile::WatchLocked() {
  // The watch is on whatever the path named a moment after the open: make sure that is the open file.
  if (watch_.Start(path_) && !StillAtPathLocked()) watch_.End();
}

bool LogFile::StillAtPathLocked() const {
  return os::StillAt(file_, path_, identity_);
}

void LogFile::CloseLocked() {
  generation_.fetch_add(1, std::memory_order_release);
  watch_.End();
  os::Close(file_);
  file_ = os::kNoFile;
  size_ = 0;
}

// On a failed rename the current file is kept and grows past the limit; a failed open leaves no file open.
void LogFile::RotateLocked() {
  const std::string older = path_ + ".1";
  if (!os::Rename(path_, older)) return;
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
