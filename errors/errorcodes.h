// The error codes the system's units pass to ProcessError, and the code lists their load steps hand the error
// library, all in one place. Codes below 100 are trace lines without error context; from 100 up a record carries
// the thread's last OS error and the exception being handled.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace errors {

// Trace lines.
inline constexpr int32_t kRpcTraceCode = 43;      // report requests and the connection step
inline constexpr int32_t kLibraryTraceCode = 70;  // start and stop of the library

// Reported errors.
inline constexpr int32_t kNoSwitchCode = 140;         // a wait for a signal in the task library's no-switch mode
inline constexpr int32_t kVarRecWriteCode = 330;      // the typed-value writer met a tag it cannot write
inline constexpr int32_t kVarRecReadCode = 331;       // the typed-value reader met a tag it cannot read
inline constexpr int32_t kWorkerEndedCode = 3806;     // the worker's loop ended through an error
inline constexpr int32_t kMonitorRaisedCode = 3814;   // marked by the monitor's load step to raise

// Code lists of the load steps, each handed over first to last.
inline constexpr std::initializer_list<int32_t> kTaskBindingRaisedCodes = {110, 141, 154};
inline constexpr std::initializer_list<int32_t> kRpcBindingRaisedCodes = {kVarRecWriteCode, kVarRecReadCode, 334,
                                                                          335, 336, 339};
inline constexpr std::initializer_list<int32_t> kMonitorClearedCodes = {12, 13, 15, 16};

}  // namespace errors
