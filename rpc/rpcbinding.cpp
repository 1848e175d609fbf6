#include "rpc/rpcbinding.h"

#include <cstdlib>
#include <exception>

#include "errors/errorfacade.h"
#include "errors/exceptions.h"
#include "Standart/comprw.h"
#include "platform/classes/persistent.h"
#include "platform/rtl/dynarray.h"
#include "platform/sys/system.h"
#include "rpc/netdescriptors.h"

namespace rpc {

static_assert(sizeof(NvVarRec) == sizeof(TVarRec), "the kernel's typed value must have our layout");

namespace {

constinit void* gClientModule = nullptr;

// The error that made a sizing procedure fail on this thread, raised again by CallRemote.
thread_local std::exception_ptr tStashedError;

template <typename Body>
int32_t Guarded(Body body) {
  try {
    body();
    return 0;
  } catch (...) {
    tStashedError = std::current_exception();
    return 1;
  }
}

standart::ITransportStream* StreamOf(ITransportStream* transport) {
  // The kernel's C transport and the C++ interface share the COM layout (transport.h).
  return reinterpret_cast<standart::ITransportStream*>(transport);
}

classes::TPersistent* PersistentOf(void* object) {
  return object ? classes::CheckedCast<classes::TPersistent>(static_cast<classes::TObject*>(object)) : nullptr;
}

}  // namespace

void* ClientModule() { return gClientModule; }

int32_t ReadPersistentProc(void* object, ITransportStream* struc, ITransportStream* data, void** result) {
  return Guarded([&] {
    if (!result) throw rtl::EInvalidPointer("Invalid pointer operation");
    *result = nullptr;
    *result = static_cast<classes::TObject*>(
        standart::NetReadPersistent(PersistentOf(object), StreamOf(struc), StreamOf(data)));
  });
}

int32_t WritePersistentProc(void* object, ITransportStream* struc, ITransportStream* data, const char* select) {
  return Guarded(
      [&] { standart::NetWritePersistent(PersistentOf(object), StreamOf(struc), StreamOf(data), select); });
}

int32_t SetStringLengthProc(char** text, int32_t length) {
  return Guarded([&] {
    if (!text || length < 0) throw rtl::ERangeError();
    rtl::textraw::SetLength(*text, static_cast<size_t>(length));
  });
}

int32_t SetArrayLengthProc(NvVarRec** array, int32_t length) {
  return Guarded([&] {
    if (!array || length < 0) throw rtl::ERangeError();
    void* raw = *array;
    rtl::arrayraw::SetLength(raw, sizeof(TVarRec), static_cast<size_t>(length));
    *array = static_cast<NvVarRec*>(raw);
  });
}

int32_t ReallocProc(void** block, int32_t size) {
  return Guarded([&] {
    if (!block || size < 0) throw rtl::ERangeError();
    if (size == 0) {
      std::free(*block);
      *block = nullptr;
      return;
    }
    void* resized = std::realloc(*block, static_cast<size_t>(size));
    if (!resized) throw rtl::EOutOfMemory();
    *block = resized;
  });
}

bool CallRemote(std::string_view serverName, std::string_view procName, const TVarRec* args, intptr_t high,
                tVarRecDinamicArray& results, int32_t timeout, int32_t option) {
  const rtl::ShortString server(serverName), proc(procName);
  tStashedError = nullptr;
  auto*& raw = reinterpret_cast<NvVarRec*&>(results.RawVariable());
  const int32_t ran = RPCExecWArgsVarRec(gClientModule, server.Bytes(), proc.Bytes(),
                                         reinterpret_cast<const NvVarRec*>(args), static_cast<int32_t>(high), &raw,
                                         timeout, option);
  if (tStashedError) {
    std::exception_ptr error = tStashedError;
    tStashedError = nullptr;
    std::rethrow_exception(error);
  }
  return ran != 0;
}

rtl::AnsiString LastKernelError() {
  const char* text = NvGetLastError();
  return rtl::AnsiString(text ? text : "");
}

void RegisterPersistentProcs() {
  void* module = sys::ModuleHandle(reinterpret_cast<const void*>(&RegisterPersistentProcs));
  if (!module) throw errors::tInterfacedException("Can not register type information functions");
  gClientModule = module;
  SetReadWritePersistentProcs(gClientModule, ReadPersistentProc, WritePersistentProc, SetStringLengthProc,
                              SetArrayLengthProc, ReallocProc);
}

void LoadRpcBinding() {
  RegisterPersistentProcs();
  errors::ExceptErrorList({330, 331, 334, 335, 336, 339});
  RegisterNetDescriptors();
}

// The registry entries are the only thing the load step made that outlives it.
void UnloadRpcBinding() { UnregisterNetDescriptors(); }

}  // namespace rpc
