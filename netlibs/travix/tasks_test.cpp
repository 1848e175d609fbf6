#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

#include "system.h"
#include "task_test_support.h"
#include "travix32.h"

namespace {

using travix::test::kLongWaitMs;
using travix::test::Closure;
using travix::test::StartClosure;
using namespace std::chrono_literals;

TEST(Tasks, TaskBodyGetsItsDataWordThroughReGetSignal) {
  static std::promise<TxSignalRec> seen;
  seen = {};
  auto body = [] {
    TxSignalRec rec{-1, -1, -1, -1};
    ReGetSignal(&rec);
    seen.set_value(rec);
  };
  int anchor = 0;
  const intptr_t data = reinterpret_cast<intptr_t>(&anchor);
  const int32_t handle = NewTask(body, 32764, 1, reinterpret_cast<const unsigned char*>("\004name"), data, 0);
  ASSERT_GT(handle, 0);
  auto future = seen.get_future();
  ASSERT_EQ(future.wait_for(60s), std::future_status::ready);
  const TxSignalRec rec = future.get();
  EXPECT_EQ(rec.TaskData, data);
  EXPECT_EQ(rec.Code, 0);
  EXPECT_EQ(rec.Word1, handle);
  EXPECT_EQ(WaitForTask(handle, kLongWaitMs), 1);
}

TEST(Tasks, ReGetSignalOutsideAStartedTaskGivesNoData) {
  GetTaskHandle();
  TxSignalRec rec{-1, -1, -1, -1};
  ReGetSignal(&rec);
  EXPECT_EQ(rec.TaskData, 0);
  EXPECT_EQ(rec.Code, 0);
  ReGetSignal(nullptr);
}

TEST(Tasks, NewTaskReturnsWithoutWaitingAndTheTaskTakesSignals) {
  const int32_t self = GetTaskHandle();
  Closure body = [self] {
    TxSignalRec rec{};
    if (GetSignalWithTimeOut(&rec, kLongWaitMs)) SendSignal(self, static_cast<int32_t>(rec.Code) + 1, rec.Data, 0, 0);
  };
  const int32_t task = StartClosure(body);
  ASSERT_GT(task, 0);
  ASSERT_NE(SendSignal(task, 2121, 77, 0, 0), 0);  // the task is still waiting for exactly this
  TxSignalRec reply{};
  ASSERT_EQ(GetSignalWithTimeOut(&reply, kLongWaitMs), 1);
  EXPECT_EQ(reply.Code, 2122);
  EXPECT_EQ(reply.Data, 77);
  EXPECT_EQ(reply.Word1, task);
  EXPECT_EQ(WaitForTask(task, kLongWaitMs), 1);
}

TEST(Tasks, NullProcIsRefused) { EXPECT_EQ(NewTask(nullptr, 32764, 1, nullptr, 0, 0), -1); }

TEST(Tasks, SequentialTasksReuseOnePoolThread) {
  std::set<std::thread::id> threads;
  Closure body = [&] { threads.insert(std::this_thread::get_id()); };
  for (int i = 0; i < 200; ++i) {
    const int32_t task = StartClosure(body);
    ASSERT_GT(task, 0);
    ASSERT_EQ(WaitForTask(task, kLongWaitMs), 1);
  }
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

// An idle pool thread looks for the next task a while, then sleeps: it takes the task in either phase.
TEST(Tasks, AnIdlePoolThreadTakesTheNextTaskSoonOrAfterItSlept) {
  std::atomic<int> ran{0};
  Closure body = [&] { ++ran; };
  for (const auto gap : {0ms, 1ms, 30ms, 0ms}) {
    std::this_thread::sleep_for(gap);
    const int32_t task = StartClosure(body);
    ASSERT_GT(task, 0);
    ASSERT_EQ(WaitForTask(task, kLongWaitMs), 1);
  }
  EXPECT_EQ(ran.load(), 4);
}

// A task that starts tasks on its signals, as the monitor's worker does: whether it starts one, none or two (the pool
// grows), and whether the next signal comes at once or after the pool thread went to sleep, every task runs.
TEST(Tasks, ATaskThatStartsTasksOnItsSignalsHasEachOneRun) {
  std::atomic<int> ran{0};
  Closure body = [&] { ++ran; };
  std::promise<int32_t> handle;
  std::thread worker([&] {
    handle.set_value(GetTaskHandle());
    for (;;) {
      TxSignalRec rec{};
      if (!GetSignalWithTimeOut(&rec, kLongWaitMs) || rec.Code == 0) return;
      for (intptr_t i = 0; i < rec.Data; ++i) ASSERT_GT(StartClosure(body), 0);
    }
  });
  const int32_t target = handle.get_future().get();
  const struct {
    intptr_t tasks;
    std::chrono::milliseconds gap;
  } steps[] = {{1, 0ms}, {1, 1ms}, {0, 0ms}, {1, 0ms}, {2, 1ms}, {1, 30ms}, {0, 1ms}, {1, 0ms}};
  int expected = 0;
  for (const auto& step : steps) {
    std::this_thread::sleep_for(step.gap);
    ASSERT_NE(SendSignal(target, 1, step.tasks, 0, 0), 0);
    expected += static_cast<int>(step.tasks);
    for (int wait = 0; ran.load() < expected && wait < 60000; ++wait) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(ran.load(), expected);
  }
  ASSERT_NE(SendSignal(target, 0, 0, 0, 0), 0);
  worker.join();
}

// The task's short name names its pool thread while it runs, also when an earlier task on that thread renamed it.
TEST(Tasks, TaskNameNamesThePoolThreadWhileItRuns) {
  const unsigned char name[] = {8, 'r', 'e', 'p', 'o', 'r', 't', 'e', 'r'};
  std::string seen[3];
  int step = 0;
  Closure body = [&] {
    char current[16] = {};
    travix::CurrentThreadName(current, sizeof current);
    seen[step] = current;
    if (step == 1) travix::SetCurrentThreadName("renamed");
  };
  for (step = 0; step < 3; ++step) {
    const int32_t task = NewTask(&travix::test::RunClosureTask, 32764, 1, name, reinterpret_cast<intptr_t>(&body), 0);
    ASSERT_GT(task, 0);
    ASSERT_EQ(WaitForTask(task, kLongWaitMs), 1);
  }
  for (const std::string& s : seen) EXPECT_EQ(s, "reporter");
}

#ifndef _WIN32
// A pool thread takes none of the host's signals, but a fault still reaches a handler; the caller's mask is its own.
// (Windows delivers no signals to threads.)
TEST(Tasks, PoolThreadsBlockTheHostsSignals) {
  sigset_t before, after, inTask;
  pthread_sigmask(SIG_BLOCK, nullptr, &before);
  Closure body = [&] { pthread_sigmask(SIG_BLOCK, nullptr, &inTask); };
  const int32_t task = StartClosure(body);
  ASSERT_GT(task, 0);
  ASSERT_EQ(WaitForTask(task, kLongWaitMs), 1);
  pthread_sigmask(SIG_BLOCK, nullptr, &after);
  for (int sig : {SIGINT, SIGTERM, SIGUSR1, SIGCHLD, SIGALRM}) EXPECT_TRUE(sigismember(&inTask, sig)) << sig;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT}) EXPECT_FALSE(sigismember(&inTask, sig)) << sig;
  for (int sig : {SIGINT, SIGUSR1}) EXPECT_EQ(sigismember(&before, sig), sigismember(&after, sig)) << sig;
}
#endif

TEST(Tasks, PoolGrowsWhileEveryThreadIsBusy) {
  constexpr int kTasks = 4;
  std::mutex mu;
  std::condition_variable cv;
  int arrived = 0;
  bool allArrived = false;
  std::set<std::thread::id> threads;
  // Each task holds its thread until all have started, so they must run side by side.
  Closure body = [&] {
    std::unique_lock lk(mu);
    threads.insert(std::this_thread::get_id());
    if (++arrived == kTasks) cv.notify_all();
    allArrived = cv.wait_for(lk, 60s, [&] { return arrived == kTasks; });
  };
  int32_t tasks[kTasks];
  for (auto& task : tasks) {
    task = StartClosure(body);
    ASSERT_GT(task, 0);
  }
  for (auto task : tasks) ASSERT_EQ(WaitForTask(task, kLongWaitMs), 1);
  EXPECT_TRUE(allArrived);
  EXPECT_EQ(threads.size(), static_cast<std::size_t>(kTasks));
}

TEST(Tasks, ExceptionEscapingATaskIsSwallowedAndThePoolCarriesOn) {
  Closure throwing = [] { throw std::runtime_error("task failed"); };
  const int32_t failed = StartClosure(throwing);
  ASSERT_GT(failed, 0);
  ASSERT_EQ(WaitForTask(failed, kLongWaitMs), 1);
  std::atomic<bool> ran{false};
  Closure next = [&] { ran = true; };
  const int32_t task = StartClosure(next);
  ASSERT_GT(task, 0);
  ASSERT_EQ(WaitForTask(task, kLongWaitMs), 1);
  EXPECT_TRUE(ran);
}

TEST(Tasks, WaitForTaskTimesOutOnARunningTaskAndRefusesOnesOwn) {
  const int32_t self = GetTaskHandle();
  EXPECT_EQ(WaitForTask(self, 0), 0);
  Closure body = [] {
    TxSignalRec rec{};
    GetSignalWithTimeOut(&rec, kLongWaitMs);
  };
  const int32_t task = StartClosure(body);
  ASSERT_GT(task, 0);
  EXPECT_EQ(WaitForTask(task, 10), 0);
  ASSERT_NE(SendSignal(task, 2, 0, 0, 0), 0);
  EXPECT_EQ(WaitForTask(task, kLongWaitMs), 1);
}

}  // namespace
