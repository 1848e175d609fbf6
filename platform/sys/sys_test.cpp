/*
 * Runs the events, threads and system services against the real operating system. Results written
 * by a thread are read only after WaitFor or the destructor has joined it, so plain variables
 * suffice for them.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

#include <atomic>
#include <cerrno>
#include <vector>

#include "platform/sys/event.h"
#include "platform/sys/system.h"
#include "platform/sys/thread.h"

namespace sys {

TEST(Sys, EventHandsOverBetweenThreads) {
  ManualResetEvent ready, go;
  std::atomic<int> seen{0};
  Thread t([&] {
    ready.Set();
    go.Wait();
    seen = 1;
  });
  ready.Wait();
  // Holds whatever the timing, since only this thread sets `go`; the other is at or before its
  // wait.
  EXPECT_FALSE(go.IsSet());
  go.Set();
  t.WaitFor();
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(t.Finished());
  go.Reset();
  EXPECT_FALSE(go.WaitFor(1));
}

TEST(Sys, ThreadEndsEvenWhenItsBodyRaises) {
  // An int is no std::exception, so only a catch-all handler in the thread's start routine stops
  // it from ending the process.
  Thread t([] { throw 1; });
  t.WaitFor();
  EXPECT_TRUE(t.Finished());
}

#ifndef _WIN32  // Windows delivers no signals to threads
TEST(Sys, ThreadsBlockTheHostsSignalsButNotFaults) {
  sigset_t inThread;
  // With a null new set the call changes nothing and only reads the mask.
  Thread t([&] { pthread_sigmask(SIG_BLOCK, nullptr, &inThread); });
  t.WaitFor();
  for (int sig : {SIGINT, SIGTERM, SIGUSR1, SIGPIPE}) EXPECT_TRUE(sigismember(&inThread, sig)) << sig;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) EXPECT_FALSE(sigismember(&inThread, sig)) << sig;
  sigset_t mine;
  pthread_sigmask(SIG_BLOCK, nullptr, &mine);
  // Creating the thread must leave the creator's own mask as it was.
  EXPECT_FALSE(sigismember(&mine, SIGUSR1));
}
#endif

TEST(Sys, Services) {
  SetLastOsError(ENOENT);
  EXPECT_EQ(LastOsError(), ENOENT);
  EXPECT_FALSE(OsErrorText(ENOENT).empty());
  EXPECT_NE(ModuleFileName(reinterpret_cast<const void*>(&GetTickCount)).find("sys_tests"), std::string::npos);
  uint32_t a = GetTickCount();
  Sleep(5);
  // The unsigned difference stays right across the wrap: from 0xFFFFFFFE to 3 is 5.
  EXPECT_GE(static_cast<uint32_t>(GetTickCount() - a), 4u);
  int32_t counter = 0;
  std::vector<Thread*> threads;
  for (int i = 0; i < 4; ++i)
    threads.push_back(new Thread([&] {
      for (int k = 0; k < 1000; ++k) InterlockedIncrement(counter);
    }));
  // Deleting joins, so all 4 x 1000 increments are done before the counter is read.
  for (Thread* t : threads) delete t;
  EXPECT_EQ(counter, 4000);
  EXPECT_EQ(InterlockedDecrement(counter), 3999);
  int32_t edge = INT32_MAX;  // the counter wraps at both ends of its range
  EXPECT_EQ(InterlockedIncrement(edge), INT32_MIN);
  EXPECT_EQ(InterlockedDecrement(edge), INT32_MAX);
  int major = 0, minor = 0;
  OsVersion(major, minor);
  EXPECT_GT(major, 0);
}

}  // namespace sys
