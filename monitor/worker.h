// The worker thread and the hand-over of requests. One worker per loaded library serves every context: the host's
// thread signals it (2122 connect a context, 2121 run a request) and blocks on a manual-reset event that the
// worker (connect) or the report task (run) sets. Each report runs in a task of its own, started by the worker.
//
// A hand-over never waits for a worker that is gone: after CloseMonitor, after the worker ended through an error,
// or when a signal cannot be sent, the request fails with code 1 at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "monitor/kernelstate.h"
#include "monitor/monparam.h"
#include "platform/rtl/ansistring.h"
#include "platform/sys/event.h"

namespace monitor {

inline constexpr int32_t sigRunRequest = 2121;
inline constexpr int32_t sigConnect = 2122;

using TMonProc = void (*)(TMonParam& context);

// One report request, alive for one GetReport call.
class TMThreadParam {
 public:
  explicit TMThreadParam(TMonParam& context) : Context(&context) {}
  TMThreadParam(const TMThreadParam&) = delete;
  TMThreadParam& operator=(const TMThreadParam&) = delete;

  // Connects the context if needed, has a task run `proc` on it and waits; returns the result code (1 when the
  // hand-over failed; the context's FailureReason then says why).
  int32_t Run(TMonProc proc);

  std::unique_ptr<sys::ManualResetEvent> DoneEvent;  // created by Run; set by the task when proc has finished
  TMonProc Proc = nullptr;
  TMonParam* Context;  // not owned
  // Set by the worker once a task for this request was handed to the task library; such a task always sets
  // DoneEvent, so the host's wait for it needs no limit.
  std::atomic<bool> Launched{false};
};

// Whether a worker thread has been started and not yet stopped by CloseMonitor (it may have ended by itself).
bool WorkerExists();
// Starts the worker and returns when it is ready; GetReport calls it when it creates a context and finds no
// worker. After CloseMonitor the monitor is closed for good: no worker is started again, and requests fail with
// code 1.
void StartWorker();
// Stops the worker and waits for its end without a time limit. Only when WorkerExists().
void StopWorker();
bool MonitorClosed();
// In the child of a fork: the worker and its task were left behind in the parent, and the kernel's state with
// them. The next GetReport starts a worker again (unless the monitor was closed) and connects afresh.
void ForgetWorkerAfterFork();

// The task body of every report task.
void RunProcTask();
// Called by a report procedure once its remote call has returned: the host's thread, asleep until the report is
// done, is woken now, so that its wake-up overlaps the little work left and it takes the result without delay.
void AnnounceReportEnd();

}  // namespace monitor
