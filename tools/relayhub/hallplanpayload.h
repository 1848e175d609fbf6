// The answer of rkHallPlan as the monitor library reads it: the decimal length N of the label collection, ";",
// the N bytes of the collection (the object stream's one-stream layout), the plan's BMP file, and one closing byte
// that is no part of the picture.
#pragma once

#include <string>
#include <string_view>

#include "monitor/hallplanitems.h"

namespace relayhub {

// The collection part: the items written with every property selected, in the one-stream layout.
std::string WriteHallPlanItems(monitor::THallPlanItems& items);
std::string FrameHallPlanPayload(std::string_view items, std::string_view bmp);

}  // namespace relayhub
