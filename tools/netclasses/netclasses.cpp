#include "tools/netclasses/netclasses.h"

#include "Standart/comprw.h"
#include "errors/varrecstorage.h"
#include "monitor/hallplanitems.h"
#include "rpc/netdescriptors.h"

namespace netclasses {

void LoadNetworkClasses() {
  standart::LoadCompRW();
  errors::LoadVarRecsStorage();
  rpc::RegisterNetDescriptors();
  monitor::LoadHallPlanClasses();
}

void UnloadNetworkClasses() {
  monitor::UnloadHallPlanClasses();
  rpc::UnregisterNetDescriptors();
  errors::UnloadVarRecsStorage();
  standart::UnloadCompRW();
}

}  // namespace netclasses
