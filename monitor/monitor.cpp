#include "monitor/monitor.h"

#include <exception>
#include <string>

#include "errors/errorcodes.h"
#include "errors/errorfacade.h"
#include "monitor/monparam.h"
#include "monitor/report.h"
#include "monitor/worker.h"
#include "qualmex32.h"
#include "platform/sys/system.h"

namespace monitor {
namespace {

// The module path as the platform reads it into a buffer of 255 characters.
constexpr size_t kModulePathLimit = 255;

}  // namespace

void InitMonitor() {
  std::string path = sys::ModuleFileName(reinterpret_cast<const void*>(&InitMonitor));
  if (path.size() > kModulePathLimit) path.resize(kModulePathLimit);
  errors::ProcessError(errors::kLibraryTraceCode, "InitMonitor " + path);
}

void GetReport(const char* configFile, uint8_t kind, const rpc::TVarRec* args, char*& resultText,
               int32_t& resultCode, rtl::AnsiString& failureReason) {
  // Our own reference to the host's array for the length of the call.
  rtl::arrayraw::AddRef(const_cast<rpc::TVarRec*>(args));
  const rpc::tVarRecDinamicArray hostArgs = rpc::tVarRecDinamicArray::Adopt(const_cast<rpc::TVarRec*>(args));
  // The out variable is emptied now, but its old reference is dropped only when the call ends: a host may pass the
  // same text as the path or inside its arguments, and it must stay alive until both have been copied.
  const rtl::AnsiString previousResult = rtl::AnsiString::Adopt(resultText);
  resultText = nullptr;

  // A copy up to the zero byte: hosts may pass a plain zero-ended string as well as a counted text.
  const rtl::AnsiString path(configFile);
  errors::SetLogFile(LogFileName(path.View()).View());

  TMonParam* context = FindContext(path.View());
  if (!context) {
    Contexts().push_back(std::make_unique<TMonParam>());
    context = Contexts().back().get();
    ReadConfig(path, rtl::AnsiString(), *context);
    if (!WorkerExists()) StartWorker();
  }
  context->FailureReason = rtl::AnsiString();

  rpc::ReleaseValues(context->Args);
  context->Args.SetLength(hostArgs.Length() + 1);
  context->Args[0] = rpc::MakeInteger(kind);
  rpc::CopyValues(hostArgs.Data(), hostArgs.High(), context->Args, 1);

  {
    TMThreadParam request(*context);
    resultCode = request.Run(ReportProc);
  }
  resultText = rtl::AnsiString(context->ResultText).Detach();
  failureReason = context->FailureReason;
}

void CloseMonitor() {
  if (!WorkerExists()) return;
  // The worker is stopped even when a log line raises; the first such error is passed on afterwards.
  std::exception_ptr error;
  try {
    errors::ProcessError(errors::kLibraryTraceCode, "Done() started");
  } catch (...) {
    error = std::current_exception();
  }
  StopWorker();
  try {
    errors::ProcessError(errors::kLibraryTraceCode, "Done() finished");
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  if (error) std::rethrow_exception(error);
}

void LoadMonitor() {
  ExceptError(errors::kMonitorRaisedCode);
  IgnoreError(errors::kLibraryTraceCode);
  CreateContexts();
  errors::ClearErrorSpecialsList(errors::kMonitorClearedCodes);
}

void UnloadMonitor() {
  // A host that unloads without CloseMonitor would leave the worker running in unmapped code: stop it quietly.
  if (WorkerExists()) StopWorker();
  DestroyContexts();
}

}  // namespace monitor
