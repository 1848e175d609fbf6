// A lock for many readers or one writer, reentrant for the thread that holds it. The component name space of the
// process (component.h) is one: a component tree reader holds it for writing from its first name to its last
// reference, and what it calls meanwhile (Loaded handlers, an embedded tree) may take it again.
//
// - A thread that holds the lock for writing may take it again, for writing or reading, as often as it likes.
// - A thread that holds it for reading may take it again for reading, also while a writer waits (it would wait for
//   itself otherwise). Waiting writers keep new reading threads out, so writers are not starved.
// - A thread that holds it only for reading cannot take it for writing: two such threads would wait for each
//   other. BeginWrite raises EInvalidOperation instead.
// Every Begin is matched by its End on the same thread; the guards below do so.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace classes {

class MultiReadExclusiveWriteLock {
 public:
  MultiReadExclusiveWriteLock() = default;
  MultiReadExclusiveWriteLock(const MultiReadExclusiveWriteLock&) = delete;
  MultiReadExclusiveWriteLock& operator=(const MultiReadExclusiveWriteLock&) = delete;

  void BeginRead();
  void EndRead();
  // EInvalidOperation when the calling thread holds the lock for reading only.
  void BeginWrite();
  void EndWrite();

  // True when the calling thread holds the lock for writing.
  bool IsWriting() const;

 private:
  struct Reader {
    std::thread::id thread;
    int depth;
  };
  Reader* FindReader(std::thread::id thread);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::thread::id writer_;  // default id: none
  int writeDepth_ = 0;      // Begins of the writer, reads inside its write included
  int waitingWriters_ = 0;
  std::vector<Reader> readers_;
};

// Holds a lock for reading or writing for a scope.
class ReadLockGuard {
 public:
  explicit ReadLockGuard(MultiReadExclusiveWriteLock& lock) : lock_(lock) { lock_.BeginRead(); }
  ~ReadLockGuard() { lock_.EndRead(); }
  ReadLockGuard(const ReadLockGuard&) = delete;
  ReadLockGuard& operator=(const ReadLockGuard&) = delete;

 private:
  MultiReadExclusiveWriteLock& lock_;
};

class WriteLockGuard {
 public:
  explicit WriteLockGuard(MultiReadExclusiveWriteLock& lock) : lock_(lock) { lock_.BeginWrite(); }
  ~WriteLockGuard() { lock_.EndWrite(); }
  WriteLockGuard(const WriteLockGuard&) = delete;
  WriteLockGuard& operator=(const WriteLockGuard&) = delete;

 private:
  MultiReadExclusiveWriteLock& lock_;
};

}  // namespace classes
