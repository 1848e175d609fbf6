// Objects as arguments and results of remote calls: the library's object procedures registered with the kernel in
// this process, the demo central server as a child process, real TCP both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "Standart/comprw.h"
#include "norvane.h"
#include "platform/rtl/exception.h"
#include "rpc/netdescriptors.h"
#include "rpc/rpcbinding.h"
#include "tests/servers.h"
#include "platform/sys/system.h"

namespace orbtest {
namespace {

// Gives each test its own server process and an initialised kernel. The object procedures are
// registered before RPCInit, and TearDown finalises the kernel before it takes them away.
class Objects : public testing::Test {
 protected:
  void SetUp() override {
    standart::LoadCompRW();
    rpc::RegisterPersistentProcs();
    rpc::RegisterNetDescriptors();
    const std::string servers = "RELAYHUB=127.0.0.1:" + std::to_string(hub_.Port());
    // Set before RPCInit, so that the name RELAYHUB leads to this test's port.
    sys::SetEnvironment("NORVANE_SERVERS", servers.c_str());
    const rtl::ShortString station("Bar2");
    ASSERT_EQ(RPCInit(station.Bytes(), ""), 1);
  }
  void TearDown() override {
    RPCFinalize();
    rpc::UnregisterNetDescriptors();
    standart::UnloadCompRW();
  }

  static rpc::TVarRec Object(classes::TObject* object) {
    rpc::TVarRec v;
    v.VWord = 0;
    v.VObject = object;
    v.VType = rpc::vkObject;
    return v;
  }

  // Calls the procedure; the objects of the results belong to the caller and are freed here after `check`.
  template <class Check>
  void Call(const char* proc, std::vector<rpc::TVarRec> args, Check check) {
    rpc::tVarRecDinamicArray results;
    // The call takes the highest index, not the count: three arguments pass 2, none pass -1.
    const bool ran =
        rpc::CallRemote("RELAYHUB", proc, args.data(), static_cast<intptr_t>(args.size()) - 1, results, 30000, 0);
    ASSERT_TRUE(ran) << rpc::LastKernelError().c_str();
    // Ownership is taken before `check` runs, so the objects are freed even if it throws. They
    // outlive ReleaseValues below, and a null object makes a harmless empty pointer.
    std::vector<std::unique_ptr<classes::TObject>> owned;
    for (size_t i = 0; i < results.Length(); ++i) {
      if (results[i].VType == rpc::vkObject) owned.emplace_back(results[i].VObject);
    }
    check(results);
    rpc::ReleaseValues(results);
  }

  // Declared before the server, which is constructed with this folder's path and destroyed first.
  TempDir dir_;
  RelayHub hub_{dir_.Path()};
};

TEST_F(Objects, ProtocolsAndFileDescriptionsGoThereAndBack) {
  rpc::tProtocols protocols;
  protocols.Loading = true;
  protocols.Connects->Add("first line");
  protocols.Connects->Add("second line");
  // The ids go in as 4, then 2, yet the check below wants 60004, the flags of id 4, at index 1:
  // the items do not stay in insertion order.
  for (int id : {4, 2}) {
    auto* p = static_cast<rpc::tProtocol*>(protocols.CreateItem(id, nullptr));
    p->ProtocolFlags = static_cast<uint16_t>(60000 + id);
    p->ProtocolDLLName = rtl::ShortString("proto" + std::to_string(id) + ".dll");
    p->ProtocolVersion = 3;
    p->ProtocolParams = "port=" + std::to_string(id);
  }
  rpc::tFileIdentItem file(7);
  // The fractions are exact in binary and whole milliseconds (0.25 day is 21,600,000 ms), so the
  // dates can be compared for equality after the trip.
  file.CreationTime = classes::TDateTime{45000.25};
  file.LastAccessTime = classes::TDateTime{45001.5};
  file.LastWriteTime = classes::TDateTime{-1.75};
  // Needs more than 32 bits: cut to 32 it would come back as 705032704.
  file.Size = 5000000000LL;
  file.Attr = 0x20;
  file.Name = "hall.jpg";
  file.AlternateFileName = "HALL~1.JPG";

  Call("RPCEchoObjects", {Object(&protocols), Object(&file), Object(nullptr)}, [&](rpc::tVarRecDinamicArray& r) {
    ASSERT_EQ(r.Length(), 3u);
    auto* p = classes::As<rpc::tProtocols>(r[0].VObject);
    ASSERT_NE(p, nullptr);
    // Another address shows that a new object was built from the reply.
    EXPECT_NE(p, &protocols);
    EXPECT_FALSE(p->Differs(&protocols));
    EXPECT_TRUE(p->Loading);
    ASSERT_EQ(p->Connects->Count(), 2);
    EXPECT_EQ(p->Connects->Get(1), "second line");
    EXPECT_EQ(static_cast<rpc::tProtocol*>(p->GetItem(1))->ProtocolFlags, 60004);
    auto* f = classes::As<rpc::tFileIdentItem>(r[1].VObject);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetId(), 7);
    EXPECT_EQ(f->CreationTime.value, 45000.25);
    EXPECT_EQ(f->LastAccessTime.value, 45001.5);
    EXPECT_EQ(f->LastWriteTime.value, -1.75);
    EXPECT_EQ(f->Size, 5000000000LL);
    EXPECT_EQ(f->AlternateFileName, "HALL~1.JPG");
    // A null object keeps its object tag, so it can be told from a missing value.
    EXPECT_EQ(r[2].VType, rpc::vkObject);
    EXPECT_EQ(r[2].VObject, nullptr);
  });
}

TEST_F(Objects, AnObjectTheServerMadeArrives) {
  Call("RPCGetProtocols", {}, [&](rpc::tVarRecDinamicArray& r) {
    ASSERT_EQ(r.Length(), 1u);
    auto* p = classes::As<rpc::tProtocols>(r[0].VObject);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Count(), 1);
    const std::string address = "127.0.0.1:" + std::to_string(hub_.Port());
    EXPECT_EQ(static_cast<rpc::tProtocol*>(p->GetItem(0))->ProtocolParams.View(), "tcp:" + address);
    ASSERT_EQ(p->Connects->Count(), 1);
    EXPECT_EQ(p->Connects->Get(0).View(), address);
  });
}

TEST_F(Objects, ErrorsOfTheObjectProceduresReachTheCaller) {
  // Writing: a date that has no millisecond count.
  rpc::tFileIdentItem file(1);
  file.CreationTime = classes::TDateTime{NAN};
  std::vector<rpc::TVarRec> args = {Object(&file)};
  rpc::tVarRecDinamicArray results;
  // The high index 0 means one argument. NaN fails while the argument is being written, so the
  // caller gets an exception, not a false result.
  EXPECT_THROW(rpc::CallRemote("RELAYHUB", "RPCEchoObjects", args.data(), 0, results, 30000, 0), rtl::EWriteError);
  // Reading: a class this side does not know.
  rpc::UnregisterNetDescriptors();
  try {
    rpc::CallRemote("RELAYHUB", "RPCGetProtocols", nullptr, -1, results, 30000, 0);
    ADD_FAILURE();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Can not create object of type tProtocols");
  }
  // Empties the results before the next call uses the same array.
  rpc::ReleaseValues(results);
  // The server refuses what is not an object.
  rpc::TVarRec number = rpc::MakeInteger(5);
  // A refusal by the server comes back as false with its text in LastKernelError, unlike the two
  // local failures above, which throw.
  EXPECT_FALSE(rpc::CallRemote("RELAYHUB", "RPCEchoObjects", &number, 0, results, 30000, 0));
  EXPECT_NE(std::string(rpc::LastKernelError().View()).find("argument 0 is not an object"), std::string::npos);
}

}  // namespace
}  // namespace orbtest
