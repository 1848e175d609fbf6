/*
 * Binds property names to the members of three descriptor classes and registers two of them, while
 * tProtocol is reached as the item class of tProtocols.
 */
#include "rpc/netdescriptors.h"

#include "platform/classes/registry.h"

namespace rpc {

void tProtocol::Publish(classes::Publisher<tProtocol>& p) {
  p.Property("ProtocolFlags", &tProtocol::ProtocolFlags);
  p.Property("ProtocolDLLName", &tProtocol::ProtocolDLLName);
  p.Property("ProtocolVersion", &tProtocol::ProtocolVersion);
  p.Property("ProtocolParams", &tProtocol::ProtocolParams);
}

tProtocols::tProtocols() {
  SetItemClass(tProtocol::StaticClass());
  Connects = new classes::TStringList();
}

tProtocols::~tProtocols() { delete Connects; }

// Fills the existing list instead of taking over the pointer, so the destructor still deletes the
// list the constructor made; null empties it.
void tProtocols::SetConnects(classes::TStringList* list) {
  if (list) Connects->Assign(list);
  else Connects->Clear();
}

void tProtocols::Publish(classes::Publisher<tProtocols>& p) {
  p.Property("Loading", &tProtocols::Loading);
  // Writes go through the setter, as a plain store would replace the owned list and leak it.
  p.Property("Connects", &tProtocols::Connects, &tProtocols::SetConnects);
}

void tFileIdentItem::Publish(classes::Publisher<tFileIdentItem>& p) {
  p.Property("CreationTime", &tFileIdentItem::CreationTime);
  p.Property("LastAccessTime", &tFileIdentItem::LastAccessTime);
  p.Property("LastWriteTime", &tFileIdentItem::LastWriteTime);
  p.Property("Size", &tFileIdentItem::Size);
  p.Property("Attr", &tFileIdentItem::Attr);
  p.Property("Name", &tFileIdentItem::Name);
  p.Property("AlternateFileName", &tFileIdentItem::AlternateFileName);
}

void RegisterNetDescriptors() { classes::RegisterClasses({tProtocols::StaticClass(), tFileIdentItem::StaticClass()}); }

// Names the same classes as the registration, so a class added there belongs here too.
void UnregisterNetDescriptors() {
  classes::UnRegisterClasses({tProtocols::StaticClass(), tFileIdentItem::StaticClass()});
}

}  // namespace rpc
