// The hall plan picture of report kind 14.
#pragma once

#include "monitor/monparam.h"
#include "platform/rtl/ansistring.h"

namespace monitor {

// Turns the hall plan payload in context.ResultText into picture files and returns the JPEG file's name; the
// empty text when no picture was made. The picture layer is not built yet: this hook makes no picture and always
// yields the empty text, so that kind 14 answers -1 with an empty text.
rtl::AnsiString DrawHallPlan(TMonParam& context);

}  // namespace monitor
