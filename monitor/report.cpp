/*
 * Makes one report call on a task's thread and turns its outcome into the context's ResultText and
 * ResultCode. Args[0] carries the kind that GetReport stored there; it goes to the server with the
 * other arguments and also selects the handling of the reply. RunProcTask calls ReportProc and
 * catches what escapes it, and the waiting host thread reads the context afterwards.
 */
#include "monitor/report.h"

#include <exception>
#include <optional>

#include "errors/errorcodes.h"
#include "errors/errorfacade.h"
#include "monitor/hallplan.h"
#include "monitor/kernelstate.h"
#include "monitor/reportkind.h"
#include "monitor/worker.h"
#include "platform/rtl/format.h"
#include "rpc/rpcbinding.h"

namespace monitor {
namespace {

constexpr std::string_view kReportProc = "RPCGetMonReport";

// The trace line around a report call; ProcessError cuts it to 255 characters.
rtl::AnsiString ReportLine(const TMonParam& context, const char* format) {
  const uint8_t kind = static_cast<uint8_t>(context.Args[0].VInteger);
  return rtl::Format(format, {ReportKindName(kind), context.StationName});
}

}  // namespace

void ReportProc(TMonParam& context) {
  const uint8_t kind = static_cast<uint8_t>(context.Args[0].VInteger);
  errors::ProcessError(errors::kRpcTraceCode, ReportLine(context, "Orbelin: RPCGetMonReport %s: %s before").View());
  // The hall plan's fonts are made ready while the server answers.
  std::optional<HallPlanFontWarmUp> fonts;
  if (kind == rkHallPlan) fonts.emplace();
  rpc::tVarRecDinamicArray results;
  rpc::ReleaseOnExit releaseResults(results);
  const bool succeeded = rpc::CallRemote(context.ServerName, kReportProc, context.Args.Data(), context.Args.High(),
                                         results, kRemoteTimeoutMs, 0);
  AnnounceReportEnd();
  if (!succeeded) context.FailureReason = RemoteFailure(kReportProc);
  // The 1 is provisional: it becomes 0 once the first value has been turned into text. A failed
  // call keeps 0, so FailureReason, not the code, tells it from a success.
  context.ResultCode = succeeded ? 1 : 0;
  errors::ProcessError(errors::kRpcTraceCode, ReportLine(context, "Orbelin: RPCGetMonReport %s: %s after").View());
  if (!succeeded) {
    context.ResultText = rtl::AnsiString();
    return;
  }
  if (results.Length() >= 1) context.ResultText = rpc::ValueAsText(results[0]);
  context.ResultCode = 0;
  if (kind == rkHallPlan) {
    // The context holds the payload alone from here, so that the picture is drawn where it lies in it.
    rpc::ReleaseOwnedValues(results);
    // `fonts` holds a value here because the same test of the kind filled it before the call.
    fonts->Finish();
    try {
      context.ResultText = DrawHallPlan(context);
      if (context.ResultText.IsEmpty()) context.ResultCode = -1;
    } catch (const std::exception& e) {
      // Handled here so that the reason names the drawing step; an escaping error would get
      // RunProcTask's "Exception running proc: " instead.
      context.ResultCode = 1;
      context.ResultText = rtl::AnsiString();
      context.FailureReason = rtl::AnsiString("DrawHallPlan: ") + e.what();
    } catch (...) {
      context.ResultCode = 1;
      context.ResultText = rtl::AnsiString();
    }
  } else if (kind == rkHallTblPosBinArray && results.Length() >= 2) {
    // With a second value of 37 the host gets the first value as text and 37 as the code; with a
    // single value the code stays 0.
    context.ResultCode = results[1].VInteger;
  }
}

}  // namespace monitor
