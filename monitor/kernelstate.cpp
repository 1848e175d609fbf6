/*
 * Brings up the RPC kernel and checks that a context's server answers before any report goes to
 * it. Connect does both on the worker and leaves the outcome in the context's Connected and
 * FailureReason. The kernel flag is shared by the whole library while Connected belongs to one
 * context, so IsConnected needs both: once the worker's end clears the flag, a context that had
 * connected counts as unconnected again. RemoteFailure words the errors of the connection check
 * here and of the report call.
 */
#include "monitor/kernelstate.h"

#include <atomic>
#include <cctype>
#include <string_view>

#include "errors/errorcodes.h"
#include "errors/errorfacade.h"
#include "norvane.h"
#include "platform/rtl/filesystem.h"
#include "rpc/rpcbinding.h"

namespace monitor {
namespace {

// Written by the worker, read by the host's thread.
constinit std::atomic<bool> gKernelReady{false};

constexpr std::string_view kCheckProc = "RefCanLoadCollections";
constexpr std::string_view kClientVersion = "7.1.18.10";
constexpr int32_t kClientLevel = 5;

bool InitializeKernel(const TMonParam& context) {
  const rtl::ShortString station(context.StationName.View());
  if (context.ConfigFile.IsEmpty()) return RPCInit(station.Bytes(), KernelInitParam().c_str()) != 0;
  // The kernel reads the [Norvane] section of the file itself.
  return RPCInitEx(station.Bytes(), rtl::ToNarrowFileSystemPath(context.ConfigFile.View()).c_str()) != 0;
}

// Whether `text` begins with the procedure's name as a word of its own ("RPCGetMonReport: ...", not
// "RPCGetMonReportX ...").
bool NamesProcedure(std::string_view text, std::string_view procName) {
  if (!text.starts_with(procName)) return false;
  // Must come before the lookup below, which would otherwise read past the end of `text`.
  if (text.size() == procName.size()) return true;
  // For "RPCGetMonReport: x" this is text[15], the ':', so the name stands alone; an 'X' there
  // makes it another name. The cast matters because std::isalnum is undefined for negative char
  // values.
  const unsigned char next = static_cast<unsigned char>(text[procName.size()]);
  return !(std::isalnum(next) || next == '_');
}

}  // namespace

rtl::AnsiString RemoteFailure(std::string_view procName) {
  const rtl::AnsiString why = rpc::LastKernelError();
  if (NamesProcedure(why.View(), procName)) return why;
  return rtl::AnsiString(procName) + ": " + why;
}

bool KernelReady() { return gKernelReady.load(); }
void ClearKernelReady() { gKernelReady.store(false); }

bool IsConnected(const TMonParam& context) { return context.Connected && gKernelReady.load(); }

void Connect(TMonParam& context) {
  try {
    if (!IsConnected(context)) {
      errors::ProcessError(errors::kRpcTraceCode, "Orbelin RPCInit before");
      if (!gKernelReady.load()) {
        gKernelReady.store(InitializeKernel(context));
        if (!gKernelReady.load())
          context.FailureReason = rtl::AnsiString("the RPC kernel did not initialise: ") + rpc::LastKernelError();
      }
      errors::ProcessError(errors::kRpcTraceCode, "Orbelin RPCInit after");
      // Also reached when an earlier context brought the kernel up: each context still has to ask
      // its own server.
      if (gKernelReady.load()) {
        rpc::tVarRecDinamicArray check, results;
        rpc::ReleaseOnExit releaseCheck(check), releaseResults(results);
        check.SetLength(2);
        check[0] = rpc::MakeText(kClientVersion);
        check[1] = rpc::MakeInteger(kClientLevel);
        context.Connected = rpc::CallRemote(context.ServerName, kCheckProc, check.Data(), check.High(), results,
                                            kRemoteTimeoutMs, 0);
        if (!context.Connected) context.FailureReason = RemoteFailure(kCheckProc);
      }
    }
  } catch (...) {
    // A failed connect step shows as a context that is still not connected.
  }
  // Stands outside the try so that a swallowed error reaches it too: the host's thread waits on
  // this event in TMThreadParam::Run. It comes last because that thread reads Connected and
  // FailureReason as soon as it wakes.
  context.ConnectEvent.Set();
}

}  // namespace monitor
