// The collection part of the answer of rkHallPlan; the framing of the whole answer is monitor/hallplanpayload.h,
// which the monitor library splits it by.
#pragma once

#include <string>

#include "monitor/hallplanitems.h"

namespace relayhub {

// The collection part: the items written with every property selected, in the one-stream layout.
std::string WriteHallPlanItems(monitor::THallPlanItems& items);

}  // namespace relayhub
