#include "rpc/rpcbinding.h"

#include <cstdlib>
#include <exception>

#include "errors/errorcodes.h"
#include "errors/errorfacade.h"
#include "errors/exceptions.h"
#include "Standart/comprw.h"
#include "platform/classes/persistent.h"
#include "platform/rtl/dynarray.h"
#include "platform/sys/system.h"
#include "rpc/netdescriptors.h"
#include "platform/rtl/sharedheap.h"

namespace rpc {

static_assert(sizeof(NvVarRec) == sizeof(TVarRec), "the kernel's typed value must have our layout");

namespace {

constinit void* gClientModule = nullptr;

// While CallRemote runs on a thread: where a sizing procedure that fails on that thread keeps its error, for
// CallRemote to raise again. A plain pointer to CallRemote's own variable: a thread-local with a destructor would
// keep the library from being unloaded while the thread lives.
thread_local std::exception_ptr* tStashedError = nullptr;

template <typename Body>
int32_t Guarded(Body body) {
  try {
    body();
    return 0;
  } catch (...) {
    if (tStashedError) *tStashedError = std::current_exception();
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

// Points the calling thread's stash at one variable for the length of a call.
class StashScope {
 public:
  explicit StashScope(std::exception_ptr& stash) : outer_(tStashedError) { tStashedError = &stash; }
  ~StashScope() { tStashedError = outer_; }
  StashScope(const StashScope&) = delete;
  StashScope& operator=(const StashScope&) = delete;

 private:
  std::exception_ptr* outer_;
};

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
      rtl::sharedheap::Free(*block);
      *block = nullptr;
      return;
    }
    void* resized = rtl::sharedheap::Reallocate(*block, static_cast<size_t>(size));
    if (!resized) throw rtl::EOutOfMemory();
    *block = resized;
  });
}

bool CallRemote(std::string_view serverName, std::string_view procName, const TVarRec* args, intptr_t high,
                tVarRecDinamicArray& results, int32_t timeout, int32_t option) {
  const rtl::ShortString server(serverName), proc(procName);
  std::exception_ptr stashed;
  int32_t ran;
  {
    const StashScope scope(stashed);
    auto*& raw = reinterpret_cast<NvVarRec*&>(results.RawVariable());
    ran = RPCExecWArgsVarRec(gClientModule, server.Bytes(), proc.Bytes(), reinterpret_cast<const NvVarRec*>(args),
                             static_cast<int32_t>(high), &raw, timeout, option);
  }
  if (stashed) std::rethrow_exception(stashed);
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
  errors::ExceptErrorList(errors::kRpcBindingRaisedCodes);
  RegisterNetDescriptors();
}

// The registry entries are the only thing the load step made that outlives it.
void UnloadRpcBinding() { UnregisterNetDescriptors(); }

}  // namespace rpc
