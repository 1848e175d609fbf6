// The library's face to its host, in C++ form; the C entry points (exports.cpp) wrap these. All three run on the
// host's thread, one call at a time.
#pragma once

#include <cstdint>

#include "platform/rtl/ansistring.h"
#include "rpc/varrec.h"

namespace monitor {

// Logs "InitMonitor " and the library's file path (code 70). Nothing else.
void InitMonitor();

// One report request: points the log at the configuration path with ".log" (the path is a counted text or any
// zero-ended string; it is copied), finds or creates the path's context,
// sends `kind` and copies of `args` (a typed-value array variable, null when empty; the host keeps it) and blocks
// until the report is done. `resultText` is an out text variable: it is emptied first and receives a shared reference
// to the context's text; its old reference is dropped when the call ends (so it may be the path or an argument). Raises only when a host value cannot be copied
// ("not implemented."); the request then never reaches the worker. `failureReason` receives why a request
// failed (empty when it went through).
void GetReport(const char* configFile, uint8_t kind, const rpc::TVarRec* args, char*& resultText,
               int32_t& resultCode, rtl::AnsiString& failureReason);

// Stops the worker, if there is one, between the log lines "Done() started" and "Done() finished" (code 70), and
// waits for its end. The monitor is then closed for good: later requests answer 1. The contexts stay.
void CloseMonitor();

// The monitor's unit load and unload steps.
void LoadMonitor();
void UnloadMonitor();

}  // namespace monitor
