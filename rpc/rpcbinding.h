// Binding to the RPC kernel: the library's module handle, the procedures with which the kernel reads and writes
// objects (the object stream) and sizes results, the one call wrapper through which every remote procedure is
// called, and the binding's load and unload steps (the load step also registers the network descriptors of
// netdescriptors.h by name).
//
// Results that the kernel builds for this library come from the shared C heap through the sizing procedures, so
// that ReleaseValues can free them. The sizing procedures never let an exception cross the C boundary: they stash
// it (per thread) and report failure; CallRemote then raises the stashed error unchanged. The object procedures do
// the same.
#pragma once

#include <cstdint>
#include <string_view>

#include "norvane.h"
#include "platform/rtl/ansistring.h"
#include "rpc/varrec.h"

namespace rpc {

// The handle of the module that holds this code; set by RegisterPersistentProcs, null before.
void* ClientModule();

// Calls `procName` on the server named `serverName` (both cut to 255 characters) with args[0..high]. True when
// the remote procedure ran; `results` then holds its values and belongs to the caller (ReleaseValues).
// Errors raised while the kernel sized the results pass through unchanged.
bool CallRemote(std::string_view serverName, std::string_view procName, const TVarRec* args, intptr_t high,
                tVarRecDinamicArray& results, int32_t timeout, int32_t option);
// The kernel's text about the latest failed call on the calling thread ("" after a success).
rtl::AnsiString LastKernelError();

// Finds this module and hands the kernel the library's procedures. Raises tInterfacedException
// "Can not register type information functions" when the module cannot be found.
void RegisterPersistentProcs();

// The object stream's procedures, called by the kernel for object arguments and results (Standart/comprw.h); 0 on
// success, nonzero on failure, whose error CallRemote raises. `object` must be null or an object of this library.
int32_t ReadPersistentProc(void* object, ITransportStream* struc, ITransportStream* data, void** result);
int32_t WritePersistentProc(void* object, ITransportStream* struc, ITransportStream* data, const char* select);

// Sizing procedures, called by the kernel; 0 on success, nonzero on failure (negative size, no memory).
// A text variable: becomes a unique text of `length` characters, old characters kept; 0 empties it.
int32_t SetStringLengthProc(char** text, int32_t length);
// A typed-value array variable: old elements kept, new ones all-zero bytes; 0 empties it.
int32_t SetArrayLengthProc(NvVarRec** array, int32_t length);
// A block variable: allocated, resized (contents kept up to the smaller size) or freed (size 0, variable null).
int32_t ReallocProc(void** block, int32_t size);

void LoadRpcBinding();
void UnloadRpcBinding();

}  // namespace rpc
