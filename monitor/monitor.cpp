#include "monitor/monitor.h"

#include <exception>
#include <string>

#include "errors/errorcodes.h"
#include "errors/errorfacade.h"
#include "errors/exceptions.h"
#include "monitor/monparam.h"
#include "monitor/report.h"
#include "monitor/worker.h"
#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"
#include "platform/sys/system.h"
#include "qualmex32.h"

namespace monitor {
namespace {

// The module path as the platform reads it into a buffer of 255 characters.
constexpr size_t kModulePathLimit = 255;

// The library hands no objects to hosts, so the only object value a host can pass is NULL (sent as an empty
// object). Any other pointer would be taken for one of the library's objects by the object stream: refused here,
// before a request is made.
void CheckHostObjects(const rpc::tVarRecDinamicArray& hostArgs) {
  for (size_t i = 0; i < hostArgs.Length(); ++i) {
    if (hostArgs[i].VType == rpc::vkObject && hostArgs[i].VObject != nullptr)
      throw errors::tInterfacedException(rtl::Format(
          "args[%d] is an object the library did not hand out (tag 7 takes only NULL)", {static_cast<int>(i)}));
  }
}

}  // namespace

void InitMonitor() {
  std::string path = sys::ModuleFileName(reinterpret_cast<const void*>(&InitMonitor));
  if (path.size() > kModulePathLimit) path.resize(kModulePathLimit);
  errors::ProcessError(errors::kLibraryTraceCode, "InitMonitor " + path);
}

void GetReport(const char* configFile, uint8_t kind, const rpc::TVarRec* args, char*& resultText,
               int32_t& resultCode, rtl::AnsiString& failureReason) {
  // A code page setting that was not taken would make paths and texts mean something else than the host meant.
  if (const std::string why = rtl::SystemCodePageSettingError(); !why.empty()) throw errors::tInterfacedException(why);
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
  }
  // The first context starts the worker; so does the first call in the child of a fork, which has none.
  if (!WorkerExists()) StartWorker();
  context->FailureReason = rtl::AnsiString();

  CheckHostObjects(hostArgs);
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
