/*
 * Tests procedures queued for another task's thread: their order, the thread they run on, and
 * their fate when the target ends first. Each closure travels as the data word of RunClosureProc
 * and, unless a task synchronises with itself, runs only once the target calls
 * ExecuteSynchroProcs. Plain locals shared between threads are read after a join or WaitForTask.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "task_test_support.h"
#include "travix32.h"

namespace {

using travix::test::kLongWaitMs;
using travix::test::AsData;
using travix::test::Closure;
using travix::test::RunClosureProc;
using travix::test::StartClosure;
constexpr int32_t kStop = 2;

// A loop like a worker thread's: waits briefly for signals, runs queued procedures on every pass, ends on kStop.
void ServeUntilStopped() {
  for (;;) {
    TxSignalRec rec{};
    // Queuing a procedure does not wake this wait, so the 20 ms limit bounds how long one can lie
    // unnoticed.
    const bool got = GetSignalWithTimeOut(&rec, 20) != 0;
    // Runs before the check for kStop, so that procedures queued ahead of the stop signal are
    // still served.
    ExecuteSynchroProcs();
    if (got && rec.Code == kStop) return;
  }
}

TEST(Synchro, QueuedProcsRunInOrderOnTheTargetThreadOnlyWhenItExecutes) {
  const int32_t self = GetTaskHandle();
  std::vector<int> order;
  std::vector<std::thread::id> ranOn;
  auto recorder = [&](int id) -> Closure {
    // `id` is copied because the parameter is gone by the time the closure runs.
    return [&, id] {
      order.push_back(id);
      ranOn.push_back(std::this_thread::get_id());
    };
  };
  Closure first = recorder(1);
  Closure second = recorder(2);
  std::thread([&] {
    EXPECT_NE(QueueSynchroProc(self, &RunClosureProc, AsData(first)), 0);
    EXPECT_NE(QueueSynchroProc(self, &RunClosureProc, AsData(second)), 0);
  }).join();
  EXPECT_TRUE(order.empty());
  ExecuteSynchroProcs();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(ranOn, (std::vector<std::thread::id>(2, std::this_thread::get_id())));
  ExecuteSynchroProcs();
  EXPECT_EQ(order.size(), 2u) << "each runs once";
}

TEST(Synchro, ProcQueuedWhileExecutingWaitsForTheNextCall) {
  const int32_t self = GetTaskHandle();
  int ran = 0;
  Closure inner = [&] { ++ran; };
  Closure outer = [&] { QueueSynchroProc(self, &RunClosureProc, AsData(inner)); };
  ASSERT_NE(QueueSynchroProc(self, &RunClosureProc, AsData(outer)), 0);
  // Runs only `outer`, which queues `inner` too late for this call: `ran` stays 0 until the second
  // one.
  ExecuteSynchroProcs();
  EXPECT_EQ(ran, 0);
  ExecuteSynchroProcs();
  EXPECT_EQ(ran, 1);
}

TEST(Synchro, TaskSynchronizesWithAServingThread) {
  std::atomic<int32_t> server{-1};
  std::thread::id serverThread;
  std::thread serving([&] {
    serverThread = std::this_thread::get_id();
    // Set after serverThread, since the main thread goes on as soon as it sees the handle.
    server = GetTaskHandle();
    ServeUntilStopped();
  });
  while (server == -1) std::this_thread::yield();

  std::thread::id ranOn;
  Closure proc = [&] { ranOn = std::this_thread::get_id(); };
  int32_t result = -1;
  Closure task = [&] {
    result = SynchronizeProc(server, &RunClosureProc, AsData(proc));
    // Sent only after SynchronizeProc has returned, so the server cannot stop with the procedure
    // still pending.
    SendSignal(server, kStop, 0, 0, 0);
  };
  const int32_t handle = StartClosure(task);
  ASSERT_GT(handle, 0);
  ASSERT_EQ(WaitForTask(handle, kLongWaitMs), 1);
  serving.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ranOn, serverThread);
}

TEST(Synchro, SynchronizingWithOneselfRunsAtOnce) {
  int ran = 0;
  Closure proc = [&] { ++ran; };
  // Nobody calls ExecuteSynchroProcs here; a task that waited for itself would never return.
  EXPECT_EQ(SynchronizeProc(GetTaskHandle(), &RunClosureProc, AsData(proc)), 1);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(SynchronizeProc(GetTaskHandle(), nullptr, 0), 0);
  EXPECT_EQ(QueueSynchroProc(GetTaskHandle(), nullptr, 0), 0);
}

TEST(Synchro, ProcsQueuedForATaskThatEndsAreDropped) {
  std::atomic<int> ran{0};
  Closure proc = [&] { ++ran; };
  // The body never executes procedures, so whatever is queued for it is still there when it
  // returns.
  Closure body = [] {
    TxSignalRec rec{};
    GetSignalWithTimeOut(&rec, kLongWaitMs);
  };
  const int32_t task = StartClosure(body);
  ASSERT_GT(task, 0);
  ASSERT_NE(QueueSynchroProc(task, &RunClosureProc, AsData(proc)), 0);
  int32_t blocked = -1;
  std::thread waiter([&] { blocked = SynchronizeProc(task, &RunClosureProc, AsData(proc)); });
  ASSERT_NE(SendSignal(task, kStop, 0, 0, 0), 0);
  ASSERT_EQ(WaitForTask(task, kLongWaitMs), 1);
  waiter.join();  // queued and dropped, or refused because the task had already ended: 0 either way
  EXPECT_EQ(blocked, 0);
  EXPECT_EQ(ran, 0);
}

TEST(Synchro, ThreadThatIsNoTaskHasNothingToExecute) {
  // There is no value to check: the test passes if the call simply returns.
  std::thread([] { ExecuteSynchroProcs(); }).join();
}

}  // namespace
