// The report procedure and the rules that turn its outcome into the context's result.
#pragma once

#include "monitor/monparam.h"

namespace monitor {

// In a report task: calls "RPCGetMonReport" with the context's Args and sets ResultText and ResultCode:
// 0 and the first result value as text after a successful call (kind 22 with two or more values: the second
// value's 32-bit payload as the code; kind 14: the hall plan's file name, -1 when no picture was made, 1 when
// drawing failed, with the error in FailureReason); 0 and the empty text when the call failed. An error raised by
// the kernel or by reading the first result as text escapes (the task then answers 1).
void ReportProc(TMonParam& context);

}  // namespace monitor
