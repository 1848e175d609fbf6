// The hand-overs inside a report, each measured alone in the same run as the round trips: the host's signal to the
// sleeping worker, the start of a report task on a sleeping pool thread (alone, and after a signal to a task that
// starts one on each signal, which wakes the pool thread along with the task), and the task's hand-back through a
// manual-reset event to a sleeping waiter (plain, and announced while the setter still works). Each reports the
// median and 99th percentile of one hand-over, from the sender's call to the receiver running, and the process's
// processor time per hand-over. The sender sleeps between hand-overs, so that the receiver is asleep when the next
// comes, as in a report; the processor time of that sleep, measured alone first, is not counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/roundtrip_stats.h"
#include "travix32.h"
#include "platform/sys/event.h"

namespace monitorbench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kGap = std::chrono::microseconds(200);
constexpr int kHandOvers = 4000;
// Work the setter still does between announcing and setting: about what a report task does after its remote call.
constexpr auto kWorkAfterAnnouncing = std::chrono::microseconds(5);

// The processor time of the sender's sleep between hand-overs, per sleep.
double GapCpuMicros() {
  const CpuMeter cpu;
  for (int i = 0; i < 500; ++i) std::this_thread::sleep_for(kGap);
  return cpu.PerIteration(500);
}

void ReportHandOvers(benchmark::State& state, std::vector<double>& samples, const CpuMeter& cpu, double gapCpu) {
  Report(state, samples, cpu.PerIteration(samples.size()) - gapCpu, false);
}

void BusyFor(std::chrono::microseconds span) {
  const auto end = Clock::now() + span;
  while (Clock::now() < end) {
  }
}

// The task's hand-back: Set to a waiter that sleeps; with range 1, announced while the setter works a little more.
void BM_EventHandOver(benchmark::State& state) {
  const bool announced = state.range(0) != 0;
  const double gapCpu = GapCpuMicros();
  sys::ManualResetEvent there, back;
  std::atomic<int64_t> setAt{0};  // steady clock, nanoseconds; 0 ends the waiter
  std::vector<double> samples;
  samples.reserve(kHandOvers);
  std::thread waiter([&] {
    for (;;) {
      there.Wait();
      const int64_t at = setAt.load();
      if (at == 0) return;
      samples.push_back(static_cast<double>(Clock::now().time_since_epoch().count() - at) / 1000);
      there.Reset();
      back.Set();
    }
  });
  const CpuMeter cpu;
  for (auto _ : state) {
    std::this_thread::sleep_for(kGap);
    back.Reset();
    if (announced) {
      there.AnnounceSet();
      BusyFor(kWorkAfterAnnouncing);
    }
    setAt.store(Clock::now().time_since_epoch().count());
    there.Set();
    back.Wait();
  }
  ReportHandOvers(state, samples, cpu, gapCpu);
  setAt.store(0);
  there.Set();
  waiter.join();
}
BENCHMARK(BM_EventHandOver)->Arg(0)->Arg(1)->Iterations(kHandOvers)->UseRealTime();

// A task that waits for signals; with `startTasks`, each signal makes it start a task that records when it runs.
struct SignalledTask {
  explicit SignalledTask(bool startTasks) : startTasks(startTasks) {
    thread = std::thread([this] {
      handle.store(GetTaskHandle());
      for (;;) {
        TxSignalRec rec{};
        if (!GetSignalWithTimeOut(&rec, -1) || rec.Code == 0) return;
        if (this->startTasks) {
          NewTask(RecordStart, 32764, 1, nullptr, reinterpret_cast<intptr_t>(this), 0);
        } else {
          Received();
        }
      }
    });
    while (handle.load() == 0) std::this_thread::yield();
  }
  ~SignalledTask() {
    SendSignal(handle.load(), 0, 0, 0, 0);
    thread.join();
  }
  static void RecordStart() {
    TxSignalRec rec{};
    ReGetSignal(&rec);
    reinterpret_cast<SignalledTask*>(rec.TaskData)->Received();
  }
  void Received() {
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sentAt).count());
    done.Set();
  }
  // One hand-over: the signal, and the task it starts if it starts one.
  void HandOver() {
    done.Reset();
    sentAt = Clock::now();
    SendSignal(handle.load(), 1, 0, 0, 0);
    done.Wait();
  }

  const bool startTasks;
  std::atomic<int32_t> handle{0};
  Clock::time_point sentAt;  // written before the signal, read after it
  std::vector<double> samples;
  sys::ManualResetEvent done;
  std::thread thread;
};

// The host's signal to the sleeping worker; with range 1, and the worker's start of the report task in series: from
// the signal to the task running.
void BM_SignalHandOver(benchmark::State& state) {
  const double gapCpu = GapCpuMicros();
  SignalledTask worker(state.range(0) != 0);
  worker.samples.reserve(kHandOvers);
  const CpuMeter cpu;
  for (auto _ : state) {
    std::this_thread::sleep_for(kGap);
    worker.HandOver();
  }
  ReportHandOvers(state, worker.samples, cpu, gapCpu);
}
BENCHMARK(BM_SignalHandOver)->Arg(0)->Arg(1)->Iterations(kHandOvers)->UseRealTime();

void RecordTaskStart() {
  TxSignalRec rec{};
  ReGetSignal(&rec);
  reinterpret_cast<std::atomic<int64_t>*>(rec.TaskData)->store(Clock::now().time_since_epoch().count());
}

// A task started on a sleeping pool thread: from NewTask to the task running.
void BM_TaskStartHandOver(benchmark::State& state) {
  const double gapCpu = GapCpuMicros();
  GetTaskHandle();
  std::atomic<int64_t> startedAt{0};
  std::vector<double> samples;
  samples.reserve(kHandOvers);
  const CpuMeter cpu;
  for (auto _ : state) {
    std::this_thread::sleep_for(kGap);
    startedAt.store(0);
    const Clock::time_point start = Clock::now();
    const int32_t task = NewTask(RecordTaskStart, 32764, 1, nullptr, reinterpret_cast<intptr_t>(&startedAt), 0);
    WaitForTask(task, -1);
    samples.push_back(static_cast<double>(startedAt.load() - start.time_since_epoch().count()) / 1000);
  }
  ReportHandOvers(state, samples, cpu, gapCpu);
}
BENCHMARK(BM_TaskStartHandOver)->Iterations(kHandOvers)->UseRealTime();

}  // namespace
}  // namespace monitorbench
