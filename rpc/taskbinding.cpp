#include "rpc/taskbinding.h"

#include "errors/errorfacade.h"

namespace rpc {

void CheckNoSwitch() {
  if (GetNoSwitchMode() && !IsInitializeFinalize())
    errors::ProcessError(140, "Try to switch tasks in \"NoSwitch\" mode.");
}

bool GetSignal(TxSignalRec& signal, int32_t timeoutMs) {
  CheckNoSwitch();
  return GetSignalWithTimeOut(&signal, timeoutMs) != 0;
}

void LoadTaskBinding() { errors::ExceptErrorList({110, 141, 154}); }

void UnloadTaskBinding() {}

}  // namespace rpc
