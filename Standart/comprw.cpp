/*
 * Connects the kernel's transports to the object reader and writer: each call wraps the
 * transports, insists on a data transport, then passes everything on.
 */
#include "Standart/comprw.h"

#include <memory>

#include "Standart/comprwerror.h"
#include "Standart/netreader.h"
#include "Standart/netwriter.h"
#include "platform/rtl/rtlconsts.h"

namespace standart {

namespace {
// A null transport stays a null wrapper, which is how the one-stream layout reaches ReadObject and
// WriteObject.
std::unique_ptr<tTransportStream> Wrap(ITransportStream* transport) {
  return transport ? std::make_unique<tTransportStream>(transport) : nullptr;
}
}  // namespace

classes::TPersistent* NetReadPersistent(classes::TPersistent* object, ITransportStream* struc, ITransportStream* data) {
  // The wrappers live in this scope, so they are released on return and also when reading raises.
  const auto strucStream = Wrap(struc);
  const auto dataStream = Wrap(data);
  if (!dataStream) throw rtl::EReadError(rtl::consts::kReadError);
  return ReadObject(object, strucStream.get(), *dataStream);
}

void NetWritePersistent(classes::TPersistent* object, ITransportStream* struc, ITransportStream* data,
                        const char* select) {
  const auto strucStream = Wrap(struc);
  const auto dataStream = Wrap(data);
  if (!dataStream) throw rtl::EWriteError(rtl::consts::kWriteError);
  WriteObject(object, strucStream.get(), *dataStream, select ? select : "*");
}

void LoadCompRW() { LoadCompRWErrors(); }
void UnloadCompRW() { UnloadCompRWErrors(); }

}  // namespace standart
