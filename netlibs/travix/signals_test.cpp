/*
 * Tests task handles, signals and the no-switch flag through the C interface, mostly with plain
 * threads that become tasks on their first call. Where another thread waits for a signal, it hands
 * over its handle through a promise, so that the sender has a valid target. GoogleTest runs the
 * tests on one thread, whose queue outlives each test, so a test that queues signals there also
 * reads them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <future>
#include <thread>

#include "task_test_support.h"
#include "travix32.h"

// Defined in a file compiled as C, hence the C linkage.
extern "C" int TxCHeaderRoundTrip(void);

namespace {

using travix::test::kLongWaitMs;
using namespace std::chrono_literals;

TEST(TaskHandle, IsStablePerThreadAndDistinctAcrossThreads) {
  const int32_t mine = GetTaskHandle();
  EXPECT_GT(mine, 0);
  EXPECT_EQ(GetTaskHandle(), mine);
  int32_t other = -1;
  std::thread([&] { other = GetTaskHandle(); }).join();
  EXPECT_GT(other, 0);
  EXPECT_NE(other, mine);
}

TEST(Signals, SignalWakesWaitingTaskWithCodeDataAndSender) {
  const int32_t sender = GetTaskHandle();
  std::promise<int32_t> waiterHandle;
  TxSignalRec got{};
  int32_t result = -1;
  std::thread waiter([&] {
    waiterHandle.set_value(GetTaskHandle());
    result = GetSignalWithTimeOut(&got, kLongWaitMs);
  });
  int payload = 0;
  // The get() blocks until the waiter has its handle. The data word is an address, which shows
  // that a whole pointer survives the trip.
  ASSERT_NE(SendSignal(waiterHandle.get_future().get(), 2121, reinterpret_cast<intptr_t>(&payload), 0, 0), 0);
  waiter.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(got.Code, 2121);
  EXPECT_EQ(got.Data, reinterpret_cast<intptr_t>(&payload));
  EXPECT_EQ(got.Word1, sender);
  EXPECT_EQ(got.TaskData, 0);
}

// A signal ends the wait whether it comes before the waiter sleeps or long after.
TEST(Signals, SignalEndsTheWaitWhetherItComesSoonOrAfterTheWaiterSlept) {
  // The delays only make an order likely: with 0 ms the signal may be queued before the wait
  // begins, with 30 ms the waiter is normally asleep. The checks hold in either case.
  for (const auto delay : {0ms, 1ms, 30ms}) {
    SCOPED_TRACE(delay.count());
    std::promise<int32_t> waiterHandle;
    TxSignalRec got{};
    int32_t result = -1;
    std::thread waiter([&] {
      waiterHandle.set_value(GetTaskHandle());
      result = GetSignalWithTimeOut(&got, kLongWaitMs);
    });
    const int32_t target = waiterHandle.get_future().get();
    std::this_thread::sleep_for(delay);
    ASSERT_NE(SendSignal(target, 7, 70, 0, 0), 0);
    waiter.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(got.Code, 7);
    EXPECT_EQ(got.Data, 70);
  }
}

TEST(Signals, QueuedSignalsArriveInOrderWithoutWaiting) {
  const int32_t self = GetTaskHandle();
  const intptr_t data[] = {INTPTR_MIN, -1, 0, INTPTR_MAX};
  // Sends the codes 0, -1, -2 and -3. Code 0 and data 0 are valid, so only the return value tells
  // whether a signal came.
  for (int i = 0; i < 4; ++i) ASSERT_NE(SendSignal(self, -i, data[i], 0, 0), 0);
  for (int i = 0; i < 4; ++i) {
    TxSignalRec rec{};
    ASSERT_EQ(GetSignalWithTimeOut(&rec, 0), 1);
    EXPECT_EQ(rec.Code, -i);
    EXPECT_EQ(rec.Data, data[i]);
  }
  TxSignalRec rec{};
  EXPECT_EQ(GetSignalWithTimeOut(&rec, 0), 0);
}

TEST(Signals, IdleWaitTimesOutAndLeavesRecordUntouched) {
  GetTaskHandle();
  // Four different values, so that a write to any one field would show.
  TxSignalRec rec{11, 22, 33, 44};
  EXPECT_EQ(GetSignalWithTimeOut(&rec, 20), 0);
  EXPECT_EQ(rec.Word1, 11);
  EXPECT_EQ(rec.Code, 22);
  EXPECT_EQ(rec.Data, 33);
  EXPECT_EQ(rec.TaskData, 44);
  EXPECT_EQ(GetSignalWithTimeOut(nullptr, 0), 0);
}

TEST(Signals, FirstWaitAdoptsTheThread) {
  TxSignalRec rec{};
  std::thread([&] {
    // This call, not GetTaskHandle, is the thread's first, so the adoption happens inside the
    // wait.
    EXPECT_EQ(GetSignalWithTimeOut(&rec, 0), 0);
    const int32_t self = GetTaskHandle();
    ASSERT_NE(SendSignal(self, 5, 0, 0, 0), 0);
    EXPECT_EQ(GetSignalWithTimeOut(&rec, 0), 1);
  }).join();
  EXPECT_EQ(rec.Code, 5);
}

TEST(Signals, SenderThatIsNoTaskStaysNoTask) {
  const int32_t target = GetTaskHandle();
  // Preset to -1, so that the 0 expected in Word1 must have been written by ReGetSignal.
  TxSignalRec described{-1, -1, -1, -1};
  std::thread([&] {
    ASSERT_NE(SendSignal(target, 9, 0, 0, 0), 0);
    ReGetSignal(&described);
  }).join();
  EXPECT_EQ(described.Word1, 0);
  TxSignalRec rec{};
  ASSERT_EQ(GetSignalWithTimeOut(&rec, 0), 1);
  EXPECT_EQ(rec.Word1, 0);
}

TEST(Signals, HandlesThatNameNoTaskFailHarmlessly) {
  const int32_t self = GetTaskHandle();
  travix::test::Closure nothing = [] {};
  const int32_t ended = travix::test::StartClosure(nothing);
  ASSERT_GT(ended, 0);
  // The handle stays valid until the task has ended, so the wait is what makes it stale for the
  // loop below.
  ASSERT_EQ(WaitForTask(ended, kLongWaitMs), 1);
  int32_t exitedThread = -1;
  std::thread([&] { exitedThread = GetTaskHandle(); }).join();

  for (int32_t target : {0, -1, INT32_MIN, INT32_MAX, ended, exitedThread}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(SendSignal(target, 2, 0, 0, 0), 0);
    EXPECT_EQ(QueueSynchroProc(target, &travix::test::RunClosureProc, 0), 0);
    EXPECT_EQ(SynchronizeProc(target, &travix::test::RunClosureProc, 0), 0);
    // With no task to wait for, the wait counts as over: 1, where the other calls give 0.
    EXPECT_EQ(WaitForTask(target, 0), 1);
  }
  TxSignalRec rec{};
  EXPECT_EQ(GetSignalWithTimeOut(&rec, 0), 0) << "nothing strays to the caller";
  EXPECT_GT(GetTaskHandle(), 0);
  EXPECT_EQ(GetTaskHandle(), self);
}

TEST(Signals, UnreadQueueIsBounded) {
  // Uses a thread of its own, so that the tens of thousands of unread signals vanish with it.
  std::thread([] {
    const int32_t self = GetTaskHandle();
    // Counts sends up to the first refusal; the bound of 100000 ends the loop should none come.
    int accepted = 0;
    while (accepted <= 100000 && SendSignal(self, 1, 0, 0, 0)) ++accepted;
    EXPECT_EQ(accepted, 65536);
    TxSignalRec rec{};
    // One read leaves 65535 signals, so exactly one more fits.
    ASSERT_EQ(GetSignalWithTimeOut(&rec, 0), 1);
    EXPECT_NE(SendSignal(self, 1, 0, 0, 0), 0) << "room again after a read";
  }).join();
}

TEST(Signals, HeaderServesC) { EXPECT_EQ(TxCHeaderRoundTrip(), 1); }

TEST(Modes, NoSwitchModeIsAHostSwitchAndInitFinalizeIsOffInNormalRunning) {
  EXPECT_EQ(GetNoSwitchMode(), 0);
  SetNoSwitchMode(1);
  EXPECT_EQ(GetNoSwitchMode(), 1);
  // The flag belongs to the whole process, so it is put back for later tests.
  SetNoSwitchMode(0);
  EXPECT_EQ(GetNoSwitchMode(), 0);
  EXPECT_EQ(IsInitializeFinalize(), 0);
}

}  // namespace
