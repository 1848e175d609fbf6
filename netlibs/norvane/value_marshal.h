// Conversion between a client module's typed values and wire values. Objects go through the module's write and
// read procedures over memory transports; every result text, array and block is made with the module's sizing
// procedures, so the module owns the results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netlibs/norvane/frame.h"
#include "netlibs/norvane/module_registry.h"

namespace norvane {

inline constexpr const char kObjectsNeedProcs[] = "object values need the module's read and write procedures";

// Converts args[0..count) into wire values whose encoded size stays within maxBytes. More than kMaxValues values
// are refused with the text a server answers to such a frame.
bool ArgsToWire(const ModuleProcs& procs, const NvVarRec* args, int32_t count, uint32_t maxBytes,
                std::vector<WireValue>& out, std::string& error);

// Refuses results that cannot be handed over (objects without a read procedure) before anything is sized.
bool CheckResultsDeliverable(const ModuleProcs& procs, const std::vector<WireValue>& values, std::string& error);

// Empties *results, sizes it to values.size() and fills it. On failure the elements not yet filled are integer 0.
bool WireToResults(const ModuleProcs& procs, const std::vector<WireValue>& values, NvVarRec** results,
                   std::string& error);

}  // namespace norvane
