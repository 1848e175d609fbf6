#include "monitor/worker.h"

#include <exception>

#include "errors/errorcodes.h"
#include "errors/errorfacade.h"
#include "errors/exceptions.h"
#include "norvane.h"
#include "travix32.h"
#include "platform/sys/thread.h"
#include "rpc/taskbinding.h"

namespace monitor {
namespace {

// Written by the worker, read by the host's thread.
constinit std::atomic<int32_t> gWorkerTask{-1};  // -1: no worker is ready
// Stop request, set by CloseMonitor and never cleared.
constinit std::atomic<bool> gTerminated{false};
// Touched by the host's thread only.
constinit sys::Thread* gWorkerThread = nullptr;

constexpr int32_t kSignalWaitMs = 500;
constexpr uint32_t kStartPollMs = 50;
constexpr int32_t kTaskStackSize = 32764;
// How often a host thread that waits for a hand-back looks whether the worker is still there.
constexpr int kWorkerCheckMs = 500;
constexpr unsigned char kNoTaskName[1] = {0};

// The done event of the request that the calling report task runs. A plain pointer: a thread-local with a
// destructor would keep the library from being unloaded.
thread_local sys::ManualResetEvent* tReportDone = nullptr;

// Records why a request failed; never raises (it runs where an escaping error would strand a waiting thread).
void NoteFailure(TMonParam& context, std::string_view reason) noexcept {
  try {
    context.FailureReason = rtl::AnsiString(reason);
  } catch (...) {
  }
}

// The same, for the error being handled: `prefix` followed by the error's message.
void NoteError(TMonParam& context, std::string_view prefix, const std::exception_ptr& error) noexcept {
  try {
    context.FailureReason = rtl::AnsiString(prefix) + rtl::ExceptionMessage(error);
  } catch (...) {
  }
}

void Launch(TMThreadParam& request) {
  request.Launched.store(true, std::memory_order_release);
  if (NewTask(RunProcTask, kTaskStackSize, 1, kNoTaskName, reinterpret_cast<intptr_t>(&request), 0) == -1) {
    // The request would never be served: answer it here so that its host thread wakes.
    request.Context->ResultCode = 1;
    NoteFailure(*request.Context, "Exception creating task: the task library refused a new task");
    request.DoneEvent->Set();
  }
}

void Serve(const TxSignalRec& signal) {
  if (signal.Data == 0) return;
  switch (signal.Code) {
    case sigRunRequest: Launch(*reinterpret_cast<TMThreadParam*>(signal.Data)); break;
    case sigConnect: Connect(*reinterpret_cast<TMonParam*>(signal.Data)); break;
    default: break;
  }
}

void WorkerLoop(sys::ManualResetEvent& started) {
  const int32_t self = GetTaskHandle();
  if (self == -1) {  // without a task handle nothing can reach the worker; the start poll sees its end
    started.Set();
    return;
  }
  gWorkerTask.store(self, std::memory_order_release);
  started.Set();
  try {
    while (!gTerminated.load(std::memory_order_acquire)) {
      TxSignalRec signal{};
      if (rpc::GetSignal(signal, kSignalWaitMs)) Serve(signal);
      ExecuteSynchroProcs();
    }
  } catch (...) {
    try {
      if (KernelReady()) errors::ProcessError(errors::kWorkerEndedCode, "Orbix:Main thread terminated");
    } catch (...) {
    }
  }
  ClearKernelReady();
  gWorkerTask.store(-1, std::memory_order_release);
  RPCFinalize();
  TerminateAll();
}

// A request that finds no worker to serve it: after CloseMonitor, or after the worker ended through an error. Its
// message is the whole reason the host sees.
class WorkerGone : public errors::tInterfacedException {
 public:
  using errors::tInterfacedException::tInterfacedException;
};

void SendToWorker(int32_t code, const void* data) {
  const int32_t task = gWorkerTask.load(std::memory_order_acquire);
  if (task == -1) throw WorkerGone(gTerminated.load() ? "the monitor is closed" : "the worker has ended");
  if (!SendSignal(task, code, reinterpret_cast<intptr_t>(data), 0, 0))
    throw errors::tInterfacedException("the signal did not reach the worker");
}

// Waits for a hand-back. Gives up (false) only when the worker has ended without setting `event`; a launched
// task always sets its event, so that wait has no limit.
bool AwaitHandBack(sys::ManualResetEvent& event, const std::atomic<bool>* launched) {
  for (;;) {
    if (event.WaitFor(kWorkerCheckMs)) return true;
    if (gWorkerThread && !gWorkerThread->Finished()) continue;
    if (launched && launched->load(std::memory_order_acquire)) {
      event.Wait();
      return true;
    }
    return event.IsSet();
  }
}

}  // namespace

bool WorkerExists() { return gWorkerThread != nullptr; }
bool MonitorClosed() { return gTerminated.load(); }

void StartWorker() {
  if (gTerminated.load()) return;
  // The poll of every 50 ms stays as a bound, but the worker's start event ends each wait at once: a first request
  // does not sleep 50 ms for a worker that is ready within microseconds.
  // The event lives here: it is destroyed only after the worker's Set has returned from its wait (the worker sets it
  // on both ways out of its start) or after the thread has ended.
  sys::ManualResetEvent started;
  gWorkerThread = new sys::Thread([&started] { WorkerLoop(started); });
  while (!started.WaitFor(kStartPollMs) && !gWorkerThread->Finished()) {
  }
}

void StopWorker() {
  // The closing signal goes to handle 0, which names no task; the loop ends through Terminated. The same signal to
  // the worker itself only wakes it, so that an idle worker ends now instead of after its current wait.
  SendSignal(0, 2, 0, 0, 0);
  gTerminated.store(true, std::memory_order_release);
  const int32_t worker = gWorkerTask.load(std::memory_order_acquire);
  if (worker != -1) SendSignal(worker, 2, 0, 0, 0);
  gWorkerThread->WaitFor();
  delete gWorkerThread;
  gWorkerThread = nullptr;
}

void ForgetWorkerAfterFork() {
  if (gWorkerThread) {
    gWorkerThread->DisownAfterFork();
    delete gWorkerThread;
    gWorkerThread = nullptr;
  }
  gWorkerTask.store(-1, std::memory_order_release);
  ClearKernelReady();
}

void AnnounceReportEnd() {
  if (tReportDone) tReportDone->AnnounceSet();
}

int32_t TMThreadParam::Run(TMonProc proc) {
  TMonParam& context = *Context;
  try {
    if (!IsConnected(context)) {
      context.ConnectEvent.Reset();
      SendToWorker(sigConnect, &context);
      if (!AwaitHandBack(context.ConnectEvent, nullptr))
        throw errors::tInterfacedException("the worker ended before the connect step");
      if (!IsConnected(context)) {
        rtl::AnsiString reason = rtl::AnsiString("Exception initializing connect to ") + context.ServerName;
        if (!context.FailureReason.IsEmpty()) reason = reason + ": " + context.FailureReason;
        NoteFailure(context, reason);
        return 1;
      }
    }
    DoneEvent = std::make_unique<sys::ManualResetEvent>(false);
    Proc = proc;
    SendToWorker(sigRunRequest, this);
    if (!AwaitHandBack(*DoneEvent, &Launched)) throw errors::tInterfacedException("the worker ended");
    DoneEvent.reset();
    return context.ResultCode;
  } catch (const WorkerGone& gone) {
    NoteFailure(context, gone.Message().View());
    return 1;
  } catch (...) {
    // A task that was handed out still uses the request: let it finish first.
    if (DoneEvent && Launched.load(std::memory_order_acquire)) DoneEvent->Wait();
    NoteError(context, "Exception creating task: ", std::current_exception());
    return 1;
  }
}

void RunProcTask() {
  TxSignalRec signal{};
  ReGetSignal(&signal);
  auto* request = reinterpret_cast<TMThreadParam*>(signal.TaskData);
  if (!request) return;
  TMonParam& context = *request->Context;
  context.ResultCode = 0;
  tReportDone = request->DoneEvent.get();
  try {
    request->Proc(context);
  } catch (...) {
    context.ResultCode = 1;
    NoteError(context, "Exception running proc: ", std::current_exception());
  }
  tReportDone = nullptr;
  request->DoneEvent->Set();
}

}  // namespace monitor
