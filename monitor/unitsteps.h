// The library's unit load and unload steps, run from its load and unload hooks: one explicit ordered table, load
// steps first to last, unload steps last to first. Nothing depends on the order of static initialisation.
#pragma once

#include "platform/rtl/ansistring.h"

namespace monitor {

// Runs every load step once per load. When a step raises, the steps already run are unloaded in reverse, and the
// error's message is kept: the library then refuses its work (LoadFailure() is not empty).
void RunLoadSteps();
// Runs the unload steps of the loaded units in reverse order; swallows their errors.
void RunUnloadSteps();
// Why the library did not load; empty after a successful load.
rtl::AnsiString LoadFailure();

}  // namespace monitor
