// "RefCanLoadCollections": a client asks whether this server accepts it. Only the client version "7.1.18.10" of
// collection format 5 is accepted.
#pragma once

#include <span>

#include "tools/relayhub/callvalue.h"

namespace relayhub {

inline constexpr const char* kAcceptedClientVersion = "7.1.18.10";
inline constexpr int kAcceptedCollectionFormat = 5;

// Returns when the arguments are (text "7.1.18.10", integer 5); raises CallError with the reason otherwise.
void CheckCanLoadCollections(std::span<const CallValue> args);

}  // namespace relayhub
