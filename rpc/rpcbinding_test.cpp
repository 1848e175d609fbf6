/*
 * Exercises the binding's procedures that the kernel calls, then one complete remote call. The
 * sizing tests call the procedures directly on raw variables while no CallRemote is running, so a
 * failure shows only as a nonzero return. Each of these variables is sized back to 0 at the end,
 * which frees it. The last test runs server and client in one process over the loopback address,
 * with an environment variable that maps the server's name to its port.
 */
#include "rpc/rpcbinding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/rtl/dynarray.h"
#include "platform/sys/system.h"

namespace rpc {
namespace {

TEST(SizingProcedures, ArrayLengthKeepsOldElementsAndZeroesNewOnes) {
  NvVarRec* array = nullptr;
  ASSERT_EQ(SetArrayLengthProc(&array, 3), 0);
  ASSERT_EQ(rtl::arrayraw::Length(array), 3u);
  for (int i = 0; i < 3; ++i) {
    // A new element is a valid value: its zero tag is the integer tag, so it reads as integer 0
    // and owns nothing.
    EXPECT_EQ(array[i].VType, NV_VK_INTEGER);
    EXPECT_EQ(array[i].VWord, 0);
  }
  array[1].VInteger = 42;
  ASSERT_EQ(SetArrayLengthProc(&array, 2), 0);
  EXPECT_EQ(array[1].VInteger, 42);
  EXPECT_NE(SetArrayLengthProc(&array, -1), 0);
  EXPECT_EQ(rtl::arrayraw::Length(array), 2u);
  ASSERT_EQ(SetArrayLengthProc(&array, 0), 0);
  EXPECT_EQ(array, nullptr);
}

TEST(SizingProcedures, StringLengthMakesTheTextUnique) {
  rtl::AnsiString shared("abc");
  // The temporary copy shares the text, and Detach hands its reference to the raw variable. The
  // text then has two holders, so resizing must split them; a resize in place would change
  // `shared` too.
  char* text = rtl::AnsiString(shared).Detach();
  ASSERT_EQ(SetStringLengthProc(&text, 5), 0);
  EXPECT_NE(text, shared.Raw());
  EXPECT_EQ(std::string(text, 3), "abc");
  EXPECT_EQ(rtl::textraw::Length(text), 5u);
  // The length of 5 leaves out the ending zero, which sits at index 5.
  EXPECT_EQ(text[5], 0);
  EXPECT_EQ(shared, "abc");
  EXPECT_NE(SetStringLengthProc(&text, -1), 0);
  EXPECT_NE(SetStringLengthProc(nullptr, 1), 0);
  ASSERT_EQ(SetStringLengthProc(&text, 0), 0);
  EXPECT_EQ(text, nullptr);
}

TEST(SizingProcedures, ReallocFollowsTheBlockRules) {
  void* block = nullptr;
  // Size 0 takes the freeing branch, so a variable that is already null stays null and nothing is
  // allocated.
  ASSERT_EQ(ReallocProc(&block, 0), 0);
  EXPECT_EQ(block, nullptr);
  ASSERT_EQ(ReallocProc(&block, 4), 0);
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "wxyz", 4);
  ASSERT_EQ(ReallocProc(&block, 1 << 20), 0);
  EXPECT_EQ(std::memcmp(block, "wxyz", 4), 0);
  EXPECT_NE(ReallocProc(&block, -5), 0);
  // The size is checked before the block is touched, so a refused call leaves the caller's block
  // in place.
  EXPECT_NE(block, nullptr);
  ASSERT_EQ(ReallocProc(&block, 0), 0);
  EXPECT_EQ(block, nullptr);
}

// A server procedure that answers its station name and the number of arguments it got.
void Echo(void*, const char* station, const NvArg*, int32_t count, NvReply* reply) {
  const std::string text = std::string(station) + "/" + std::to_string(count);
  NvReplyAddString(reply, text.data(), static_cast<int32_t>(text.size()));
}

TEST(CallRemote, ServerNamesAreCutTo255Characters) {
  NvServer* server = NvServerCreate();
  ASSERT_TRUE(NvServerRegister(server, "Echo", Echo, nullptr));
  ASSERT_TRUE(NvServerListen(server, nullptr, 0));
  ASSERT_TRUE(NvServerStart(server));
  const std::string name(255, 'S');
  const std::string mapping = name + "=127.0.0.1:" + std::to_string(NvServerPort(server));
  sys::SetEnvironment("NORVANE_SERVERS", mapping.c_str());
  // Must come before the call, because the kernel sizes the results through the procedures handed
  // over here.
  RegisterPersistentProcs();
  const rtl::ShortString station("Till7");
  ASSERT_TRUE(RPCInit(station.Bytes(), ""));

  tVarRecDinamicArray args, results;
  args.SetLength(2);
  args[0] = MakeInteger(1);
  args[1] = MakeText("x");
  // The name passed has 259 characters. CallRemote cuts it to the 255 that the mapping lists, so
  // the server is found only if the tail is dropped.
  ASSERT_TRUE(CallRemote(name + "TAIL", "Echo", args.Data(), args.High(), results, 5000, 0)) << LastKernelError().View();
  ASSERT_EQ(results.Length(), 1u);
  EXPECT_EQ(ValueAsText(results[0]), "Till7/2");
  ReleaseValues(results);

  // An unknown server stashes no error, so the call returns false instead of raising, and the
  // reason is read from LastKernelError.
  EXPECT_FALSE(CallRemote("NOSUCH", "Echo", args.Data(), args.High(), results, 5000, 0));
  EXPECT_FALSE(LastKernelError().IsEmpty());
  ReleaseValues(args);
  RPCFinalize();
  NvServerDestroy(server);
  sys::SetEnvironment("NORVANE_SERVERS", nullptr);
}

}  // namespace
}  // namespace rpc
