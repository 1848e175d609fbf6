/*
 * Tracks the writing thread with a nesting depth and the reading threads with one depth each, all
 * under one mutex. New threads wait in the Begin calls on a single condition variable, and the End
 * call that frees the lock wakes them all.
 */
#include "platform/classes/namespacelock.h"

#include "platform/rtl/exception.h"

namespace classes {

MultiReadExclusiveWriteLock::Reader* MultiReadExclusiveWriteLock::FindReader(std::thread::id thread) {
  for (Reader& r : readers_) {
    if (r.thread == thread) return &r;
  }
  return nullptr;
}

void MultiReadExclusiveWriteLock::BeginRead() {
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock guard(mutex_);
  if (writer_ == self) {
    ++writeDepth_;
    return;
  }
  if (Reader* r = FindReader(self)) {
    ++r->depth;
    return;
  }
  // Nested reads have returned above, so only a thread new to the lock waits behind queued
  // writers.
  changed_.wait(guard, [&] { return writeDepth_ == 0 && waitingWriters_ == 0; });
  readers_.push_back(Reader{self, 1});
}

void MultiReadExclusiveWriteLock::EndRead() {
  const std::thread::id self = std::this_thread::get_id();
  std::lock_guard guard(mutex_);
  // Reads inside a write were counted in writeDepth_, so their End lowers it too; this also lets
  // EndWrite share the code.
  if (writer_ == self) {
    if (--writeDepth_ == 0) {
      writer_ = std::thread::id();
      changed_.notify_all();
    }
    return;
  }
  for (size_t i = 0; i < readers_.size(); ++i) {
    if (readers_[i].thread != self) continue;
    if (--readers_[i].depth == 0) {
      readers_.erase(readers_.begin() + static_cast<std::ptrdiff_t>(i));
      if (readers_.empty()) changed_.notify_all();
    }
    return;
  }
}

void MultiReadExclusiveWriteLock::BeginWrite() {
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock guard(mutex_);
  if (writer_ == self) {
    ++writeDepth_;
    return;
  }
  if (FindReader(self)) {
    throw rtl::EInvalidOperation("A lock held for reading cannot be taken for writing");
  }
  ++waitingWriters_;
  changed_.wait(guard, [&] { return writeDepth_ == 0 && readers_.empty(); });
  // New readers still wait: writeDepth_ becomes 1 before the mutex is released.
  --waitingWriters_;
  writer_ = self;
  writeDepth_ = 1;
}

void MultiReadExclusiveWriteLock::EndWrite() { EndRead(); }

bool MultiReadExclusiveWriteLock::IsWriting() const {
  std::lock_guard guard(mutex_);
  return writer_ == std::this_thread::get_id();
}

}  // namespace classes
