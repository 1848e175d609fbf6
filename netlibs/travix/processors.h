// How many processors the process may run on (at least 1): the one question the task library asks the operating
// system beyond its threads (processors_posix.cpp, processors_win32.cpp).
#pragma once

namespace travix {

int ProcessorsOfThisProcess();

}  // namespace travix
