// The RPC kernel's state for the whole library and the connection step of a context. The kernel is initialised once,
// by the first connect step whose initialisation succeeds, with the station and configuration file of that step's
// context; a failed initialisation is tried again by the next connect step, with the values of its own context.
// Only the worker writes the state (Connect sets it, the worker's end clears it); any thread may read it.
#pragma once

#include <cstdint>
#include <string_view>

#include "monitor/monparam.h"
#include "platform/rtl/ansistring.h"

namespace monitor {

// The time-out of every remote call, in milliseconds.
inline constexpr int32_t kRemoteTimeoutMs = 300000;

// Whether the kernel is initialised for this library.
bool KernelReady();
// Called when the worker ends; the kernel is finalised right after.
void ClearKernelReady();

// Why the latest remote call on this thread failed, for the host: the kernel's text behind the procedure's name,
// which is not repeated when the text already begins with it (a server's own error texts often do).
rtl::AnsiString RemoteFailure(std::string_view procName);

// True when the context passed its connection check and the kernel is initialised.
bool IsConnected(const TMonParam& context);

// On the worker thread: initialises the kernel if it is not yet, then asks the context's server
// "RefCanLoadCollections". Swallows every error; always ends by setting the context's ConnectEvent.
void Connect(TMonParam& context);

}  // namespace monitor
