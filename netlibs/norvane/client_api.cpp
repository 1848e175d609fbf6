// The client half's C entry points. No exception leaves them: failures become return values and the per-thread
// error text.
#include <cstdint>
#include <exception>
#include <new>
#include <string>

#include "netlibs/norvane/client_kernel.h"
#include "netlibs/norvane/last_error.h"
#include "netlibs/norvane/library_hooks.h"
#include "netlibs/norvane/memory_transport.h"
#include "netlibs/norvane/module_registry.h"
#include "norvane.h"
#include "netlibs/norvane/settings.h"

namespace {

using namespace norvane;

// Reads a length-prefixed text: the first byte is the length and the characters follow it, so the
// bytes 3, 'A', 'B', 'C' give "ABC". A null pointer gives empty text, which InitKernel refuses as
// a station and ClientKernel::Call as a procedure name.
std::string ShortText(const unsigned char* p) {
  return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string();
}

// Collects the settings in a local object, first from the file and then from the environment, and
// hands them over last. A failure on the way therefore leaves an earlier initialisation, with its
// connections, as it was.
bool InitKernel(const unsigned char* shortStation, const char* configFile, std::string& error) {
  const std::string station = ShortText(shortStation);
  if (station.empty()) {
    error = "the station name is empty";
    return false;
  }
  KernelSettings settings;
  const bool withFile = configFile && *configFile;
  if (withFile && !AddIniFile(configFile, settings, error)) return false;
  if (!AddEnvironment(settings, error)) return false;
  // A kernel that knows no server could make no call at all: refuse it, so that the caller tries again with
  // settings that name one.
  if (settings.servers.empty()) {
    error = withFile ? std::string("no server names: neither the [Norvane] section of ") + configFile +
                           " nor NORVANE_SERVERS or NORVANE_CONFIG names a server"
                     : std::string("no server names: neither NORVANE_SERVERS nor NORVANE_CONFIG names a server");
    return false;
  }
  ClientKernel::Instance().Init(station, std::move(settings));
  return true;
}

}  // namespace

void norvane::OnLibraryLoad() {}

// The registry is prepared before the kernel, and both handlers after the fork go in the opposite
// order. The kernel's part holds its state lock across the fork, so the child never copies a
// connection map that another thread is changing.
void norvane::BeforeFork() {
  ModuleRegistry::Instance().BeforeFork();
  ClientKernel::Instance().BeforeFork();
}
void norvane::AfterForkInParent() {
  ClientKernel::Instance().AfterForkInParent();
  ModuleRegistry::Instance().AfterFork();
}
void norvane::AfterForkInChild() {
  ClientKernel::Instance().AfterForkInChild();
  ModuleRegistry::Instance().AfterFork();
}

// The kernel's state is never destroyed, since hosts may call while the process exits; unloading the library closes
// its connections and frees what it holds instead.
void norvane::OnLibraryUnload() {
  // No caller is left to take an error, so exceptions end here; one thrown by Release also skips
  // Clear.
  try {
    ClientKernel::Instance().Release();
    ModuleRegistry::Instance().Clear();
  } catch (...) {
  }
}

extern "C" {

// Files the procedures under the module handle, by which RPCExecWArgsVarRec finds them again; a
// call with an unregistered handle fails. read and write may be null, the three sizing procedures
// may not.
NORVANE_API int32_t SetReadWritePersistentProcs(void* module, NvReadPersistentProc read, NvWritePersistentProc write,
                                                NvSetStringLengthProc setStringLength,
                                                NvSetArrayLengthProc setArrayLength, NvReallocProc realloc) {
  return norvane::GuardedCall([&](std::string& error) {
    if (!module) {
      error = "no module handle";
      return false;
    }
    if (!setStringLength || !setArrayLength || !realloc) {
      error = "the text, array and block sizing procedures are required";
      return false;
    }
    ModuleRegistry::Instance().Set(module, ModuleProcs{read, write, setStringLength, setArrayLength, realloc});
    return true;
  });
}

NORVANE_API int32_t RPCInit(const unsigned char* shortStation, const char* /*param: reserved*/) {
  return norvane::GuardedCall([&](std::string& error) { return InitKernel(shortStation, nullptr, error); });
}

NORVANE_API int32_t RPCInitEx(const unsigned char* shortStation, const char* configFile) {
  return norvane::GuardedCall([&](std::string& error) { return InitKernel(shortStation, configFile, error); });
}

// high is the index of the last argument, not a count: 2 means three arguments and -1 means none,
// in which case args may be null.
NORVANE_API int32_t RPCExecWArgsVarRec(void* module, const unsigned char* shortServer, const unsigned char* shortProc,
                                       const NvVarRec* args, int32_t high, NvVarRec** results, int32_t timeoutMs,
                                       int32_t /*option: reserved*/) {
  return norvane::GuardedCall([&](std::string& error) {
    // Checked before the count is formed: high + 1 must not overflow.
    if (high < -1 || high == INT32_MAX || (high >= 0 && !args)) {
      error = "invalid argument run";
      return false;
    }
    RemoteCall call;
    call.module = module;
    call.server = ShortText(shortServer);
    call.procedure = ShortText(shortProc);
    call.args = args;
    call.count = high + 1;
    call.results = results;
    call.timeoutMs = timeoutMs;
    // Checked before the call goes out: otherwise the server would run the procedure and its
    // values would have nowhere to go.
    if (!results) {
      error = "no result array variable";
      return false;
    }
    return ClientKernel::Instance().Call(call, error);
  });
}

// Module registrations stay, so a later RPCInit or RPCInitEx is enough to make calls possible
// again.
NORVANE_API void RPCFinalize(void) {
  norvane::GuardedCall([](std::string&) {
    ClientKernel::Instance().Finalize();
    return true;
  });
}

NORVANE_API const char* NvGetLastError(void) { return LastErrorText(); }

// Returns null on failure, since made is set last. A count of zero with a null pointer is accepted
// as empty contents. The count is range-checked before the cast, which would turn a negative one
// into a huge size.
NORVANE_API ITransportStream* NvTransportCreate(const void* bytes, int32_t count) {
  ITransportStream* made = nullptr;
  norvane::GuardedCall([&](std::string& error) {
    if (count < 0 || count > kTransportCeiling || (count > 0 && !bytes)) {
      error = "invalid transport contents";
      return false;
    }
    made = CreateMemoryTransport(std::string_view(static_cast<const char*>(bytes), static_cast<size_t>(count)));
    return true;
  });
  return made;
}

}  // extern "C"
