/*
 * Registers the network's classes with the object stream in four steps and takes them out in
 * exactly the reverse order, so the last step loaded is undone first.
 */
#include "tools/netclasses/netclasses.h"

#include "Standart/comprw.h"
#include "monitor/hallplanitems.h"
#include "rpc/netdescriptors.h"
#include "storage/varrecstorage.h"

namespace netclasses {

void LoadNetworkClasses() {
  standart::LoadCompRW();
  storage::LoadVarRecsStorage();
  rpc::RegisterNetDescriptors();
  monitor::LoadHallPlanClasses();
}

void UnloadNetworkClasses() {
  monitor::UnloadHallPlanClasses();
  rpc::UnregisterNetDescriptors();
  storage::UnloadVarRecsStorage();
  standart::UnloadCompRW();
}

}  // namespace netclasses
