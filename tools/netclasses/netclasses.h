// The classes of the network that programs outside the library read and write in the object stream, loaded as the
// library's load steps load them: the stream's error texts, tVarRecsStorage, tProtocols and tFileIdentItem, and the
// hall plan's THallPlanItems and THallPlanItem. For the tools (relayhub, orbstream); the library runs its own steps.
#pragma once

namespace netclasses {

void LoadNetworkClasses();
void UnloadNetworkClasses();

}  // namespace netclasses
