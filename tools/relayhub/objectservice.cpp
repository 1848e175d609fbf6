/*
 * Answers the two procedures that carry objects, using the object stream's reader and writer. An
 * incoming object arrives as a structure part and a data part, is rebuilt as an instance of its
 * class, and is written out again by the same helper that sends the protocol list. The classes
 * must be loaded before requests are served, since the reader finds them by name. Both procedures
 * turn exceptions into a failed reply and a log line.
 */
#include "tools/relayhub/objectservice.h"

#include <memory>
#include <stdexcept>

#include "Standart/netreader.h"
#include "Standart/netwriter.h"
#include "platform/rtl/exception.h"
#include "rpc/netdescriptors.h"
#include "tools/netclasses/netclasses.h"

namespace relayhub {

namespace {

std::string Contents(rtl::TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// Answers the object (null: an empty object) in the two-stream form the kernel carries.
void AddObject(NvReply* reply, classes::TPersistent* object) {
  // The structure and the data go to separate streams here, unlike the one-stream form that a null
  // second argument selects. The "*" selects every property.
  rtl::TMemoryStream struc, data;
  standart::WriteObject(object, &struc, data, "*");
  const std::string s = Contents(struc), d = Contents(data);
  if (!NvReplyAddObject(reply, s.data(), static_cast<int32_t>(s.size()), d.data(), static_cast<int32_t>(d.size()))) {
    throw std::runtime_error(std::string("cannot add the object: ") + NvGetLastError());
  }
}

// The library's own exceptions carry a class name, which is put in front of the message; other
// exceptions give the message alone.
std::string ErrorText(const std::exception& e) {
  if (const auto* r = dynamic_cast<const rtl::Exception*>(&e)) return r->ClassName() + std::string(": ") + e.what();
  return e.what();
}

}  // namespace

void LoadObjectClasses() { netclasses::LoadNetworkClasses(); }

void UnloadObjectClasses() { netclasses::UnloadNetworkClasses(); }

bool ObjectService::Register(NvServer* server) {
  // The second registration is tried only if the first succeeds, so the kernel's last error
  // belongs to the one that failed.
  return NvServerRegister(server, "RPCEchoObjects", EchoObjects, this) &&
         NvServerRegister(server, "RPCGetProtocols", GetProtocols, this);
}

// Nothing guards address_, so this must not run while GetProtocols can be reading it.
void ObjectService::SetAddress(const std::string& host, uint16_t port) { address_ = host + ":" + std::to_string(port); }

void ObjectService::EchoObjects(void* user, const char* station, const NvArg* args, int32_t count, NvReply* reply) {
  auto* self = static_cast<ObjectService*>(user);
  const std::string request = "RPCEchoObjects, " + std::to_string(count) + (count == 1 ? " object" : " objects");
  try {
    std::string classes;
    for (int32_t i = 0; i < count; ++i) {
      const NvArg& arg = args[i];
      if (arg.tag != NV_VK_OBJECT) throw std::runtime_error("argument " + std::to_string(i) + " is not an object");
      // Two empty parts stand for a null object. It is answered without calling the reader and
      // still takes its place, so answers keep the order of the arguments.
      if (arg.strucLength == 0 && arg.dataLength == 0) {
        AddObject(reply, nullptr);
        classes += " nil";
        continue;
      }
      // The views refer to the argument's own bytes, so the object is read within this pass of the
      // loop, while those bytes are there.
      rtl::TViewStream struc(std::string_view(reinterpret_cast<const char*>(arg.struc), arg.strucLength));
      rtl::TViewStream data(std::string_view(reinterpret_cast<const char*>(arg.data), arg.dataLength));
      // The reader creates the instance and the caller owns it; unique_ptr frees it even when
      // writing the answer throws.
      std::unique_ptr<classes::TPersistent> object(standart::ReadObject(nullptr, &struc, data));
      AddObject(reply, object.get());
      classes += std::string(" ") + (object ? std::string(object->ClassName()) : std::string("nil"));
    }
    self->log_.Write(station ? station : "", request, "ok," + classes);
  } catch (const std::exception& e) {
    const std::string why = ErrorText(e);
    NvReplyFail(reply, why.c_str());
    self->log_.Write(station ? station : "", request, "failed: " + why);
  }
}

void ObjectService::GetProtocols(void* user, const char* station, const NvArg*, int32_t, NvReply* reply) {
  auto* self = static_cast<ObjectService*>(user);
  const std::string request = "RPCGetProtocols";
  try {
    rpc::tProtocols protocols;
    // The collection creates the item and keeps it, so the pointer is used here only to fill the
    // fields and is not deleted.
    auto* tcp = static_cast<rpc::tProtocol*>(protocols.CreateItem(1, nullptr));
    tcp->ProtocolFlags = 1;
    tcp->ProtocolDLLName = rtl::ShortString("libnorvane.so.1");
    tcp->ProtocolVersion = 1;
    tcp->ProtocolParams = rtl::AnsiString("tcp:" + self->address_);
    protocols.Connects->Add(rtl::AnsiString(self->address_));
    AddObject(reply, &protocols);
    self->log_.Write(station ? station : "", request, "ok, 1 protocol");
  } catch (const std::exception& e) {
    const std::string why = ErrorText(e);
    NvReplyFail(reply, why.c_str());
    self->log_.Write(station ? station : "", request, "failed: " + why);
  }
}

}  // namespace relayhub
