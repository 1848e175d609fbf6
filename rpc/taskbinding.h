// Binding to the task and signal library: the signal wait that the worker uses, with its no-switch check, and the
// binding's load and unload steps. Callers use the library's own operations (travix32.h) for everything else.
#pragma once

#include <cstdint>

#include "travix32.h"

namespace rpc {

// A wait for a signal is a point where tasks may switch; in no-switch mode (outside the task library's own
// initialisation and finalisation) it is reported with code 140 before it is made. The report may raise.
void CheckNoSwitch();
// CheckNoSwitch, then waits at most `timeoutMs` for a signal for the calling task. True when one arrived: its code
// and data are then in `signal`.
bool GetSignal(TxSignalRec& signal, int32_t timeoutMs);

void LoadTaskBinding();
void UnloadTaskBinding();

}  // namespace rpc
