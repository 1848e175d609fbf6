// The process's log file: where it is, its size limits, rotation and whole-line appends.
#ifndef QUALMEX_LOG_FILE_H
#define QUALMEX_LOG_FILE_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "netlibs/qualmex/system.h"

namespace qualmex {

// Thread-safe. Each Append is one write under the lock, so lines never interleave. The size is tracked from the
// file's size at open plus what this object wrote: the file is assumed to be written by this process only. A file
// that was removed, or moved away and replaced, while it was open (log rotation by another program, a cleaned
// folder) is opened again under the path before the next line, and made again when it is missing. Whether the path
// still names the open file is asked of an inotify watch on the file (a read that finds no event), and looked up
// again only after an event; without inotify (and on Windows, which has no such watch on one file), the path is
// looked up before every line.
class LogFile {
 public:
  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile();

  // Points the log at `path` (limits <= 0: none). Keeps the open file when the path is unchanged. Returns
  // QUALMEX_OK, QUALMEX_ERR_INVALID_ARGUMENT (empty path or zero byte; nothing changes) or QUALMEX_ERR_OPEN (later
  // lines go nowhere). A thread that points the log again exactly as in its last successful call, with nothing
  // changed since, is answered without the lock: hosts do this before every request.
  int32_t Point(std::string_view path, int32_t maxFileSize, int32_t maxLineSize);

  // Appends the `length` bytes at `line` (ending in '\n'), cut to the line limit, rotating first when it would pass
  // the file limit. Returns QUALMEX_OK (also when no path is set) or QUALMEX_ERR_WRITE. May cut the line in place.
  int32_t Append(char* line, size_t length);

  // Closes the file and forgets the path, releasing its memory: later lines go nowhere.
  void Close();

  // Around fork: the lock is held across it, and the child, whose inotify descriptor would share its events with
  // the parent's, makes a watch of its own.
  void BeforeFork();
  void AfterForkInParent();
  void AfterForkInChild();

 private:
  bool OpenLocked();
  // True when the path still names the open file.
  bool StillAtPathLocked() const;
  // True when the watch on the open file reports nothing since the last look; false when it reported something or
  // there is no watch (the path must then be looked up).
  bool UnchangedSinceLastLookLocked();
  // Watches the open file for being removed, moved or replaced; without success the path is looked up per line.
  void WatchLocked();
  void CloseLocked();
  void RotateLocked();
  size_t LineLimitLocked() const;

  std::mutex mutex_;
  // Counts changes of the file, the path and the limits; written with mutex_ held, read without it.
  std::atomic<uint64_t> generation_{1};
  std::string path_;  // empty: no log set
  os::File file_ = os::kNoFile;
  os::FileIdentity identity_;  // of the open file
  os::FileWatch watch_;        // on the open file, when the system has such watches
  uint64_t size_ = 0;
  int32_t maxFileSize_ = 0;
  int32_t maxLineSize_ = 0;
};

}  // namespace qualmex

#endif  // QUALMEX_LOG_FILE_H
