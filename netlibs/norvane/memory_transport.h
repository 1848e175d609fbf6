// An ITransportStream over a growable memory buffer. Reference counted: the object lives until its last Release.
// One thread uses a transport at a time; only the reference count is atomic.
#pragma once

#include <cstdint>
#include <string_view>

#include "norvane.h"

namespace norvane {

inline constexpr int32_t kTransportCeiling = 16 << 20;  // largest buffer, bytes

// A new transport holding a copy of `bytes`, position 0, reference count 1. Throws std::bad_alloc.
ITransportStream* CreateMemoryTransport(std::string_view bytes);

// The whole buffer of a transport made by CreateMemoryTransport (whatever its position).
std::string_view MemoryTransportBytes(ITransportStream* transport);

}  // namespace norvane
