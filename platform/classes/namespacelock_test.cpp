#include "platform/classes/namespacelock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/rtl/exception.h"

namespace classes {
namespace {

TEST(NameSpaceLock, WriterTakesItAgainAndReadsInside) {
  MultiReadExclusiveWriteLock lock;
  EXPECT_FALSE(lock.IsWriting());
  {
    WriteLockGuard outer(lock);
    WriteLockGuard inner(lock);
    ReadLockGuard read(lock);
    EXPECT_TRUE(lock.IsWriting());
  }
  EXPECT_FALSE(lock.IsWriting());
  // Released: another thread gets it at once.
  std::thread other([&] { WriteLockGuard guard(lock); });
  other.join();
}

TEST(NameSpaceLock, ReaderCannotUpgrade) {
  MultiReadExclusiveWriteLock lock;
  ReadLockGuard read(lock);
  EXPECT_THROW(lock.BeginWrite(), rtl::EInvalidOperation);
  ReadLockGuard again(lock);  // still usable for reading
}

// A reader that reads again while a writer waits is let in (it would wait for itself otherwise); the writer
// follows when both reads end.
TEST(NameSpaceLock, NestedReadPassesAWaitingWriter) {
  MultiReadExclusiveWriteLock lock;
  std::atomic<bool> written{false};
  lock.BeginRead();
  std::thread writer([&] {
    WriteLockGuard guard(lock);
    written = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // lets the writer queue up
  {
    ReadLockGuard nested(lock);
    EXPECT_FALSE(written);
  }
  EXPECT_FALSE(written);
  lock.EndRead();
  writer.join();
  EXPECT_TRUE(written);
}

// Writers exclude each other and readers: a plain counter changed under the lock loses no step.
TEST(NameSpaceLock, WritersAreExclusive) {
  MultiReadExclusiveWriteLock lock;
  int counter = 0;
  std::atomic<int> inside{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if ((i + t) % 3 == 0) {
          ReadLockGuard guard(lock);
          EXPECT_GE(counter, 0);
        } else {
          WriteLockGuard guard(lock);
          EXPECT_EQ(inside.fetch_add(1), 0);
          ++counter;
          inside.fetch_sub(1);
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  int writes = 0;
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 2000; ++i) writes += (i + t) % 3 != 0;
  }
  EXPECT_EQ(counter, writes);
}

}  // namespace
}  // namespace classes
