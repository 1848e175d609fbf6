#include "monitor/hallplan.h"

namespace monitor {

rtl::AnsiString DrawHallPlan(TMonParam&) { return rtl::AnsiString(); }

}  // namespace monitor
