#include "monitor/report.h"

#include <exception>

#include "errors/errorfacade.h"
#include "monitor/hallplan.h"
#include "monitor/reportkind.h"
#include "monitor/worker.h"
#include "norvane.h"
#include "platform/rtl/format.h"
#include "rpc/rpcbinding.h"

namespace monitor {
namespace {

constexpr int32_t kRemoteTimeoutMs = 300000;
constexpr std::string_view kClientVersion = "7.1.18.10";
constexpr int32_t kClientLevel = 5;

// Releases an owned array when its scope ends, also when an error leaves it.
class ReleaseOnExit {
 public:
  explicit ReleaseOnExit(rpc::tVarRecDinamicArray& values) : values_(values) {}
  ~ReleaseOnExit() {
    try {
      rpc::ReleaseValues(values_);
    } catch (...) {
      // Only the kernel's own result tags are in here, and each has a release rule.
    }
  }
  ReleaseOnExit(const ReleaseOnExit&) = delete;
  ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;

 private:
  rpc::tVarRecDinamicArray& values_;
};

bool InitializeKernel(const TMonParam& context) {
  const rtl::ShortString station(context.StationName.View());
  if (context.ConfigFile.IsEmpty()) return RPCInit(station.Bytes(), KernelInitParam().c_str()) != 0;
  return RPCInitEx(station.Bytes(), context.ConfigFile.c_str()) != 0;
}

// The trace line around a report call; ProcessError cuts it to 255 characters.
rtl::AnsiString ReportLine(const TMonParam& context, const char* format) {
  const uint8_t kind = static_cast<uint8_t>(context.Args[0].VInteger);
  return rtl::Format(format, {ReportKindName(kind), context.StationName});
}

}  // namespace

void Connect(TMonParam& context) {
  try {
    if (!IsConnected(context)) {
      errors::ProcessError(43, "Orbelin RPCInit before");
      if (!KernelReady()) {
        SetKernelReady(InitializeKernel(context));
        if (!KernelReady()) context.FailureReason = rtl::AnsiString("the RPC kernel did not initialise: ") + rpc::LastKernelError();
      }
      errors::ProcessError(43, "Orbelin RPCInit after");
      if (KernelReady()) {
        rpc::tVarRecDinamicArray check, results;
        ReleaseOnExit releaseCheck(check), releaseResults(results);
        check.SetLength(2);
        check[0] = rpc::MakeText(kClientVersion);
        check[1] = rpc::MakeInteger(kClientLevel);
        context.Connected = rpc::CallRemote(context.ServerName, "RefCanLoadCollections", check.Data(),
                                            check.High(), results, kRemoteTimeoutMs, 0);
        if (!context.Connected) context.FailureReason = rtl::AnsiString("RefCanLoadCollections: ") + rpc::LastKernelError();
      }
    }
  } catch (...) {
    // A failed connect step shows as a context that is still not connected.
  }
  context.ConnectEvent.Set();
}

void ReportProc(TMonParam& context) {
  const uint8_t kind = static_cast<uint8_t>(context.Args[0].VInteger);
  errors::ProcessError(43, ReportLine(context, "Orbelin: RPCGetMonReport %s: %s before").View());
  rpc::tVarRecDinamicArray results;
  ReleaseOnExit releaseResults(results);
  const bool succeeded = rpc::CallRemote(context.ServerName, "RPCGetMonReport", context.Args.Data(),
                                         context.Args.High(), results, kRemoteTimeoutMs, 0);
  if (!succeeded) context.FailureReason = rtl::AnsiString("RPCGetMonReport: ") + rpc::LastKernelError();
  context.ResultCode = succeeded ? 1 : 0;
  errors::ProcessError(43, ReportLine(context, "Orbelin: RPCGetMonReport %s: %s after").View());
  if (!succeeded) {
    context.ResultText = rtl::AnsiString();
    return;
  }
  if (results.Length() >= 1) context.ResultText = rpc::ValueAsText(results[0]);
  context.ResultCode = 0;
  if (kind == rkHallPlan) {
    try {
      context.ResultText = DrawHallPlan(context);
      if (context.ResultText.IsEmpty()) context.ResultCode = -1;
    } catch (const std::exception& e) {
      context.ResultCode = 1;
      context.ResultText = rtl::AnsiString();
      context.FailureReason = rtl::AnsiString("DrawHallPlan: ") + e.what();
    } catch (...) {
      context.ResultCode = 1;
      context.ResultText = rtl::AnsiString();
    }
  } else if (kind == rkHallTblPosBinArray && results.Length() >= 2) {
    context.ResultCode = results[1].VInteger;
  }
}

}  // namespace monitor
