// Network descriptors that servers send to their clients: transport protocol descriptions, their sorted collection,
// and file descriptions. The RPC binding registers tProtocols and tFileIdentItem by name at load, so that the object
// reader can make them from the class names it receives. Each publishes only the properties below, in this order,
// none with a default value; the object stream carries them by name.
#pragma once

#include <cstdint>

#include "Standart/sortcoll.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/typeinfo.h"

namespace rpc {

// One transport protocol description, keyed by its Id.
class tProtocol : public standart::TIntegerId {
  ORB_CLASS(tProtocol, standart::TIntegerId)

 public:
  using TIntegerId::TIntegerId;
  static void Publish(classes::Publisher<tProtocol>& p);

  uint16_t ProtocolFlags = 0;
  rtl::ShortString ProtocolDLLName;  // at most 255 characters
  uint16_t ProtocolVersion = 0;
  rtl::AnsiString ProtocolParams;
};

// The sorted collection of tProtocol items. Owns Connects for its whole life; the library itself never reads or
// writes Loading or Connects.
class tProtocols : public standart::TSortCollection {
  ORB_CLASS(tProtocols, standart::TSortCollection)

 public:
  tProtocols();
  ~tProtocols() override;
  static void Publish(classes::Publisher<tProtocols>& p);

  // Copies the texts of `list` into Connects (null empties it); the collection keeps its own list.
  void SetConnects(classes::TStringList* list);

  bool Loading = false;
  classes::TStringList* Connects;  // created empty with the collection, destroyed with it
};

// One file description, keyed by its Id.
class tFileIdentItem : public standart::TIntegerId {
  ORB_CLASS(tFileIdentItem, standart::TIntegerId)

 public:
  using TIntegerId::TIntegerId;
  static void Publish(classes::Publisher<tFileIdentItem>& p);

  classes::TDateTime CreationTime;
  classes::TDateTime LastAccessTime;
  classes::TDateTime LastWriteTime;
  int64_t Size = 0;
  int32_t Attr = 0;  // file attribute bits
  rtl::AnsiString Name;
  rtl::AnsiString AlternateFileName;
};

// The binding's class registration (load step) and its removal (unload step).
void RegisterNetDescriptors();
void UnregisterNetDescriptors();

}  // namespace rpc
