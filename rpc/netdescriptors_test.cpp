/*
 * Checks the published property tables of the network descriptors and their registration by class
 * name. The first test needs only class references: it flattens each table into strings and
 * compares whole lists, which covers order, type names and defaults at once. The second follows
 * one load and unload of the binding. Between the two it finds the collection by name, creates it
 * from its class reference and writes a list through the published setter.
 */
#include "rpc/netdescriptors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/classes/reflection.h"
#include "platform/classes/registry.h"
#include "rpc/rpcbinding.h"

namespace rpc {
namespace {

// "Name:Type" for every published property, in order; a property with a default is marked with '='.
std::vector<std::string> Published(const classes::TClass* cls) {
  std::vector<std::string> out;
  // A property with a default would read "ProtocolFlags:Word=" instead of "ProtocolFlags:Word", so
  // the plain list comparison also catches an unwanted default.
  for (const classes::PropInfo* p : cls->Properties())
    out.push_back(std::string(p->Name()) + ":" + std::string(p->PropType()->Name()) + (p->HasDefault() ? "=" : ""));
  return out;
}

TEST(NetDescriptors, PublishTheirPropertiesInOrderWithoutDefaults) {
  const struct {
    const classes::TClass* cls;
    std::vector<std::string> properties;
  } cases[] = {
      {tProtocol::StaticClass(),
       {"ProtocolFlags:Word", "ProtocolDLLName:ShortString", "ProtocolVersion:Word", "ProtocolParams:AnsiString"}},
      {tProtocols::StaticClass(), {"Loading:Boolean", "Connects:TStringList"}},
      {tFileIdentItem::StaticClass(),
       {"CreationTime:TDateTime", "LastAccessTime:TDateTime", "LastWriteTime:TDateTime", "Size:Int64",
        "Attr:Integer", "Name:AnsiString", "AlternateFileName:AnsiString"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Published(c.cls), c.properties) << c.cls->ClassName();
}

TEST(NetDescriptors, TheLoadStepRegistersTheCollectionAndTheFileItemByName) {
  LoadRpcBinding();
  // The upper-case spelling checks that the look-up by name ignores letter case.
  const classes::TClass* protocols = classes::FindClass("TPROTOCOLS");
  ASSERT_EQ(protocols, tProtocols::StaticClass());
  EXPECT_EQ(classes::GetClass("tFileIdentItem"), tFileIdentItem::StaticClass());
  EXPECT_EQ(classes::GetClass("tProtocol"), nullptr);  // made through the collection's item class

  // Made from its class reference alone, as the object reader makes it.
  std::unique_ptr<classes::TObject> made(protocols->Create());
  auto* list = classes::As<tProtocols>(made.get());
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->Connects, nullptr);
  EXPECT_EQ(list->Connects->Count(), 0);
  EXPECT_EQ(list->ItemClass(), tProtocol::StaticClass());
  EXPECT_TRUE(classes::As<tProtocol>(list->CreateItem(7, nullptr)));

  // The published setter copies into the collection's own list.
  classes::TStringList given;
  given.Add("tcp");
  // The pointer is kept from before the setter runs, because equal contents alone could not tell a
  // copy from a replaced list. `given` is a local variable that dies before the collection, so the
  // collection must not hold on to it.
  classes::TStringList* own = list->Connects;
  tProtocols::StaticClass()->Properties().Find("Connects")->SetObject(list, &given);
  EXPECT_EQ(list->Connects, own);
  ASSERT_EQ(own->Count(), 1);
  EXPECT_EQ(own->Get(0), "tcp");

  UnloadRpcBinding();
  EXPECT_EQ(classes::GetClass("tProtocols"), nullptr);
}

}  // namespace
}  // namespace rpc
