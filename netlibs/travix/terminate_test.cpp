/*
 * Checks termination from three positions: an ordinary thread while others are blocked, between
 * two rounds of normal use, and from within a running task. Closures and result variables are
 * locals captured by reference, so a test must see its tasks end before it returns. The registry
 * is shared by the whole process, so later tests depend on the library accepting tasks again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "task_test_support.h"
#include "travix32.h"

namespace {

using travix::test::kLongWaitMs;
using travix::test::AsData;
using travix::test::Closure;
using travix::test::RunClosureProc;
using travix::test::StartClosure;
using namespace std::chrono_literals;

TEST(TerminateAll, WakesWaitersWaitsForRunningTasksAndInvalidatesHandles) {
  const int32_t mainBefore = GetTaskHandle();

  std::atomic<int32_t> waiterHandle{-1};
  std::atomic<int32_t> waiterResult{-1};
  std::thread waiter([&] {
    waiterHandle = GetTaskHandle();
    TxSignalRec rec{};
    waiterResult = GetSignalWithTimeOut(&rec, -1);  // only TerminateAll can end this
  });
  while (waiterHandle == -1) std::this_thread::yield();

  std::atomic<int32_t> taskWaitResult{-1};
  std::atomic<int32_t> sawFinalizing{-1};
  std::atomic<bool> finished{false};
  std::atomic<int32_t> syncResult{-1};
  Closure waiting = [&] {
    TxSignalRec rec{};
    // Gives 0 whether the wait is interrupted or begins late: the terminating flag stays set until
    // running pool tasks have ended, so the test need not wait for this task to start.
    taskWaitResult = GetSignalWithTimeOut(&rec, kLongWaitMs);
    sawFinalizing = IsInitializeFinalize();
    std::this_thread::sleep_for(50ms);  // still running when TerminateAll reaches its wait
    finished = true;
  };
  // Blocks on the main thread, which never executes synchronised procedures: TerminateAll must release it.
  Closure nothing = [] {};
  // Also 0 in either order: a call already queued is marked dropped, and one made during
  // termination is refused.
  Closure synchronizing = [&] { syncResult = SynchronizeProc(mainBefore, &RunClosureProc, AsData(nothing)); };
  const int32_t waitingTask = StartClosure(waiting);
  const int32_t syncTask = StartClosure(synchronizing);
  ASSERT_GT(waitingTask, 0);
  ASSERT_GT(syncTask, 0);
  ASSERT_NE(SendSignal(mainBefore, 5, 0, 0, 0), 0);  // queued, then dropped

  TerminateAll();
  EXPECT_TRUE(finished) << "returns only after running tasks have ended";
  EXPECT_EQ(taskWaitResult, 0);
  EXPECT_EQ(sawFinalizing, 1);
  EXPECT_EQ(syncResult, 0);
  EXPECT_EQ(IsInitializeFinalize(), 0);
  // The waiter's first handle is stale even if that thread has since been adopted again, because
  // adoption assigns a new number.
  for (int32_t stale : {mainBefore, waiterHandle.load(), waitingTask, syncTask}) {
    SCOPED_TRACE(stale);
    EXPECT_EQ(SendSignal(stale, 1, 0, 0, 0), 0);
  }

  // The adopted waiter may not have entered its wait before the first call; each call wakes it if it has.
  while (waiterResult == -1) {
    TerminateAll();
    std::this_thread::sleep_for(1ms);
  }
  waiter.join();
  EXPECT_EQ(waiterResult, 0);

  const int32_t mainAfter = GetTaskHandle();
  // Termination does not reset the handle counter, so the newly adopted main thread gets a larger
  // number.
  EXPECT_GT(mainAfter, mainBefore) << "fresh handle";
  TxSignalRec rec{};
  EXPECT_EQ(GetSignalWithTimeOut(&rec, 0), 0) << "signals queued before were dropped";
}

TEST(TerminateAll, LibraryWorksAgainAfterwards) {
  const int32_t before = GetTaskHandle();
  Closure warm = [] {};
  ASSERT_EQ(WaitForTask(StartClosure(warm), kLongWaitMs), 1);
  TerminateAll();

  const int32_t self = GetTaskHandle();
  EXPECT_GT(self, before);
  std::atomic<intptr_t> data{0};
  Closure body = [&] {
    TxSignalRec rec{};
    ReGetSignal(&rec);
    data = rec.TaskData;
    // Needs the handle taken after the termination; a signal sent to the earlier one would be
    // refused.
    SendSignal(self, 2121, 42, 0, 0);
  };
  const int32_t task = StartClosure(body);
  ASSERT_GT(task, 0);
  TxSignalRec rec{};
  ASSERT_EQ(GetSignalWithTimeOut(&rec, kLongWaitMs), 1);
  EXPECT_EQ(rec.Code, 2121);
  EXPECT_EQ(rec.Data, 42);
  EXPECT_EQ(WaitForTask(task, kLongWaitMs), 1);
  EXPECT_EQ(data, AsData(body));
}

TEST(TerminateAll, CalledInsideATaskDoesNotWaitForItself) {
  std::promise<void> returned;
  Closure body = [&] {
    // Waits until at most one pool task is running, the caller itself; waiting for zero would
    // never finish.
    TerminateAll();
    returned.set_value();
  };
  ASSERT_GT(StartClosure(body), 0);
  ASSERT_EQ(returned.get_future().wait_for(60s), std::future_status::ready);
  TerminateAll();  // its own handle ended with the first call; this one waits for the task itself to end

  std::atomic<bool> ran{false};
  Closure next = [&] { ran = true; };
  const int32_t again = StartClosure(next);
  ASSERT_GT(again, 0);
  ASSERT_EQ(WaitForTask(again, kLongWaitMs), 1);
  EXPECT_TRUE(ran);
}

}  // namespace
