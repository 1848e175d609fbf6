/*
 * Puts the no-switch check in front of the signal wait, so that a forbidden wait is reported
 * before the task can block.
 */
#include "rpc/taskbinding.h"

#include "errors/errorcodes.h"
#include "errors/errorfacade.h"

namespace rpc {

void CheckNoSwitch() {
  if (GetNoSwitchMode() && !IsInitializeFinalize())
    errors::ProcessError(errors::kNoSwitchCode, "Try to switch tasks in \"NoSwitch\" mode.");
}

bool GetSignal(TxSignalRec& signal, int32_t timeoutMs) {
  // If the report returns instead of raising, the wait is still made.
  CheckNoSwitch();
  return GetSignalWithTimeOut(&signal, timeoutMs) != 0;
}

void LoadTaskBinding() { errors::ExceptErrorList(errors::kTaskBindingRaisedCodes); }

void UnloadTaskBinding() {}

}  // namespace rpc
