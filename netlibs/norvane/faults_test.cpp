/*
 * Drives the client's C entry points and a server through network failures, malformed frames and
 * size limits, and checks the error texts that come out. Client faults are provoked by a
 * FakeServer whose answer a lambda builds from the call id; server faults by raw sockets that send
 * hand-made frames to a TestServer. InitWith points the process-wide client at a port, so a test
 * that changes servers or settings calls it again. Frames are written byte by byte here, which
 * ties these tests to the wire format.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "norvane.h"
#include "netlibs/norvane/test_support.h"

namespace {

using namespace nvtest;

class Faults : public ::testing::Test {
 protected:
  void SetUp() override { RegisterModules(); }
  // The environment and the kernel belong to the whole process: a time-out limit or a kept
  // connection left behind would reach the next test.
  void TearDown() override {
    UnsetEnv("NORVANE_MAX_TIMEOUT_MS");
    RPCFinalize();
  }
};

// Zeroing the record leaves VType at 0, which stands for an integer, so only the value needs
// setting. FrameLimitsOnBothSides starts from such a record and changes its kind.
NvVarRec IntegerArg(int32_t v) {
  NvVarRec r;
  std::memset(&r, 0, sizeof r);
  r.VInteger = v;
  return r;
}

void ExpectContains(const std::string& text, const std::string& part) {
  EXPECT_NE(std::string::npos, text.find(part)) << "\"" << text << "\" lacks \"" << part << "\"";
}

TEST_F(Faults, RefusedConnectionFailsAtOnce) {
  InitWith(ServerLine("GONE", UnusedPort()));
  CallResult r = Call("GONE", "Echo", {IntegerArg(1)}, 300000);  // a refusal ends the call, not the time-out
  EXPECT_FALSE(r.ok);
  ExpectContains(r.error, "Connection refused");
}

// Three limits compete: 300000 ms from the call, 5000 from the settings text and 200 from the
// environment. The lowest one wins, and the error text names that one and not the time the caller
// asked for.
TEST_F(Faults, SilentServerCallEndsAtTheLowestTimeOut) {
  FakeServer silent([](uint32_t) { return std::string(); }, /*answer=*/false);
  SetEnv("NORVANE_MAX_TIMEOUT_MS", "200", 1);
  InitWith(ServerLine("SILENT", silent.port()) + "MaxTimeoutMs=5000\n");
  CallResult r = Call("SILENT", "Echo", {IntegerArg(1)}, 300000);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ("time-out after 200 ms while waiting for the reply of server \"SILENT\"", r.error);
}

// The client is initialised once, so all four calls go through the same connection object. After
// the restart, Exchange finds the kept socket at its end and connects again within the same call.
// The last call shows that a refused connection leaves nothing behind that would stop a later one.
TEST_F(Faults, ReconnectsAfterTheServerRestarts) {
  auto server = std::make_unique<TestServer>();
  const uint16_t port = server->port();
  InitWith(ServerLine("RELAYHUB", port));
  ASSERT_TRUE(Call("RELAYHUB", "Station").ok);

  server.reset();  // closes the kept connection from the server's side
  server = std::make_unique<TestServer>(port);
  CallResult again = Call("RELAYHUB", "Station");
  EXPECT_TRUE(again.ok) << again.error;

  server.reset();
  CallResult down = Call("RELAYHUB", "Station");
  EXPECT_FALSE(down.ok);
  ExpectContains(down.error, "Connection refused");

  server = std::make_unique<TestServer>(port);
  CallResult back = Call("RELAYHUB", "Station");
  EXPECT_TRUE(back.ok) << back.error;
}

TEST_F(Faults, ServerAnswersBadRequestsWithAnErrorAndKeepsServingOthers) {
  TestServer server;
  const std::string echo = RequestBody("Orbix", "Echo", "", 0);
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;  // of the error reply before the server closes
  };
  // The length in a header counts the body bytes after it. The body of "huge count" has 15; "huge
  // text" adds a tag and a four-byte length to make 20, and "unknown tag" adds two bytes to make
  // 17. "huge frame" sends no body at all, since the header alone must be enough to refuse it.
  // Strings holding a zero byte are given an explicit length, because a plain literal would end
  // there.
  const Case cases[] = {
      {"garbage", std::string(64, 'G'), "malformed request: bad frame magic"},
      {"reply magic", Header("NVRP", 1, 0), "malformed request: bad frame magic"},
      {"version", Header("NVRQ", 1, 0, 2), "malformed request: unsupported frame version 2"},
      {"flags", Header("NVRQ", 1, 0, 1, 4), "malformed request: unknown frame flags"},
      {"huge frame", Header("NVRQ", 1, 0xFFFFFFFFu),
       "malformed request: frame of 4294967295 bytes exceeds the limit of 16777216"},
      {"huge count", Header("NVRQ", 1, 15) + RequestBody("Orbix", "Echo", "", 0xFFFFFFFFu),
       "malformed request: value count 4294967295 exceeds the frame"},
      {"huge text", Header("NVRQ", 1, 20) + RequestBody("Orbix", "Echo", "\x0b" + Le32(0x7FFFFFFF), 1),
       "malformed request: truncated value 0"},
      {"huge object", Header("NVRQ", 1, 24) + RequestBody("Orbix", "Echo", "\x07" + Le32(1) + "S" + Le32(0xFFFFFF00u), 1),
       "malformed request: truncated value 0"},
      {"unknown tag", Header("NVRQ", 1, 17) + RequestBody("Orbix", "Echo", std::string("\x05\x00", 2), 1),
       "malformed request: unsupported value tag 5"},
      {"stray bytes", Header("NVRQ", 1, echo.size() + 2) + echo + "xx",
       "malformed request: 2 stray bytes after the last field"},
      {"empty procedure", Header("NVRQ", 1, 10) + RequestBody("Orbix", "", "", 0),
       "malformed request: empty procedure name"},
  };
  for (const Case& c : cases) {
    // Each case gets its own connection, as the server closes it after the error reply;
    // ReadUntilClosed depends on that close to return. The server itself is the same throughout,
    // so each case also shows that it survived the ones before.
    const Socket fd = ConnectRaw(server.port());
    SendRaw(fd, c.bytes);
    EXPECT_EQ(c.error, ErrorTextOfReply(ReadUntilClosed(fd))) << c.what;
    CloseRaw(fd);
  }

  // Half frames: the peer goes away mid-header or mid-body; the server just drops the connection.
  for (const std::string& half : {Header("NVRQ", 1, 100).substr(0, 7), Header("NVRQ", 1, 100) + "0123456789"}) {
    const Socket fd = ConnectRaw(server.port());
    SendRaw(fd, half);
    // Ends only the sending direction: the server sees the stream stop mid-frame, while this side
    // can still read and find that no reply was sent.
    ShutdownRaw(fd);
    EXPECT_EQ("", ReadUntilClosed(fd));
    CloseRaw(fd);
  }

  // One client stalls mid-frame while another is served; a well-formed raw request gets a proper reply.
  const Socket stalled = ConnectRaw(server.port());
  // The header promises 100 body bytes and none follow. The socket stays open until the end of the
  // test, so the server is still waiting on it while the next two requests are served.
  SendRaw(stalled, Header("NVRQ", 1, 100));
  InitWith(ServerLine("RELAYHUB", server.port()));
  CallResult r = Call("RELAYHUB", "Station");
  EXPECT_TRUE(r.ok) << r.error;
  const Socket good = ConnectRaw(server.port());
  SendRaw(good, Header("NVRQ", 77, echo.size()) + echo);
  ShutdownRaw(good);
  // The reply carries the request's id, 77, and a body of five bytes: status 0 for success and a
  // four-byte count of zero values.
  EXPECT_EQ(Header("NVRP", 77, 5) + std::string("\0", 1) + Le32(0), ReadUntilClosed(good));
  CloseRaw(good);
  CloseRaw(stalled);
}

TEST_F(Faults, RequestsThatArriveTogetherAreAnsweredInTurn) {
  TestServer server;
  const std::string echo = RequestBody("Orbix", "Echo", "", 0);
  const std::string request = Header("NVRQ", 5, echo.size()) + echo;
  const Socket fd = ConnectRaw(server.port());
  // The second request and half of a third in one write: the server serves the first two and then sees the peer
  // go away mid-frame.
  SendRaw(fd, request + Header("NVRQ", 6, echo.size()) + echo + request.substr(0, 20));
  ShutdownRaw(fd);
  const std::string ok0 = std::string("\0", 1) + Le32(0);
  // Ids 5 and 6 tell the two replies apart and fix their order. The half request at the end must
  // add nothing, not even an error reply.
  EXPECT_EQ(Header("NVRP", 5, 5) + ok0 + Header("NVRP", 6, 5) + ok0, ReadUntilClosed(fd));
  CloseRaw(fd);
}

TEST_F(Faults, AReplyFollowedByStrayBytesIsStillTaken) {
  // Ten bytes: status 0, a count of 1, then the integer tag 0 and the value 42. The header states
  // this length, so "JUNK" lies outside the frame: Exchange decodes the reply first and then
  // closes the socket, as the stream is out of step.
  const std::string one = std::string("\0", 1) + Le32(1) + std::string("\0", 1) + Le32(42);
  FakeServer fake([&](uint32_t id) { return Header("NVRP", id, one.size()) + one + "JUNK"; });
  InitWith(ServerLine("FAKE", fake.port()));
  CallResult r = Call("FAKE", "Echo", {IntegerArg(1)}, 5000);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(1, r.Count());
  EXPECT_EQ(42, r.results[0].VInteger);
}

// Sleeps for at least 3 ms, far beyond the 50 microseconds that the client spins for a reply, so a
// call to it counts as slow.
void Slow(void*, const char*, const NvArg*, int32_t, NvReply* reply) {
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  NvReplyAddInteger(reply, 7);
}

// The caller looks for a reply for a short while before it sleeps, and stops looking while replies come late:
// replies are taken whichever way it waits.
TEST_F(Faults, RepliesAreTakenWhetherTheyComeSoonOrLate) {
  TestServer server;
  NvServerRegister(server.get(), "Slow", Slow, nullptr);
  InitWith(ServerLine("RELAYHUB", server.port()));
  // Four slow replies in a row stop the spinning, so the last two of the six calls wait without
  // it. From then on each sixteenth call spins as a probe: after those two, that is the fourteenth
  // "Station" call, and a prompt reply to it turns spinning on again. If that probe misses, the
  // thirtieth is the next. The second round repeats the change from quick to slow replies.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 6; ++i) {
      CallResult r = Call("RELAYHUB", "Slow");
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_EQ(7, r.results[0].VInteger);
    }
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(Call("RELAYHUB", "Station").ok);
  }
}

TEST_F(Faults, ClientRefusesMalformedReplies) {
  const std::string ok0 = std::string("\0", 1) + Le32(0);
  struct Case {
    const char* what;
    std::function<std::string(uint32_t)> reply;
    std::string error;
  };
  // The lambdas put the id they are given into the header, so that each reply fails for its own
  // reason; only "call id" alters it. "truncated body" promises 50 bytes and sends 10 before the
  // connection closes, while "huge frame" is refused from its header, before any body is awaited.
  const Case cases[] = {
      {"no answer", [](uint32_t) { return std::string(); },
       "connection closed by the server while waiting for the reply of server \"FAKE\""},
      {"garbage", [](uint32_t) { return std::string(40, 'G'); }, "bad frame magic"},
      {"request magic", [&](uint32_t id) { return Header("NVRQ", id, 5) + ok0; }, "bad frame magic"},
      {"version", [&](uint32_t id) { return Header("NVRP", id, 5, 9) + ok0; }, "unsupported frame version 9"},
      {"huge frame", [](uint32_t id) { return Header("NVRP", id, 0xFFFFFFF0u); },
       "frame of 4294967280 bytes exceeds the limit of 16777216"},
      {"truncated body", [](uint32_t id) { return Header("NVRP", id, 50) + std::string(10, '\0'); },
       "connection closed by the server while receiving the reply"},
      {"call id", [&](uint32_t id) { return Header("NVRP", id + 1, 5) + ok0; }, "wrong call id"},
      {"status", [](uint32_t id) { return Header("NVRP", id, 1) + "\x07"; }, "unknown reply status 7"},
      {"huge count", [](uint32_t id) { return Header("NVRP", id, 5) + std::string("\0", 1) + Le32(0xFFFFFFFFu); },
       "value count 4294967295 exceeds the frame"},
      {"huge text",
       [](uint32_t id) { return Header("NVRP", id, 10) + std::string("\0", 1) + Le32(1) + "\x0b" + Le32(0x7FFFFFFF); },
       "truncated value 0"},
      {"huge error text", [](uint32_t id) { return Header("NVRP", id, 5) + "\x01" + Le32(0xFFFFFFFFu); },
       "truncated error text"},
      {"unknown tag", [](uint32_t id) { return Header("NVRP", id, 7) + std::string("\0", 1) + Le32(1) + std::string("\x09\x00", 2); },
       "unsupported value tag 9"},
      {"stray bytes", [&](uint32_t id) { return Header("NVRP", id, 6) + ok0 + "x"; }, "1 stray bytes"},
  };
  for (const Case& c : cases) {
    FakeServer fake(c.reply);
    // Each fake listens on a port of its own, so the client is pointed at it anew; this also drops
    // the connection to the previous one.
    InitWith(ServerLine("FAKE", fake.port()));
    CallResult r = Call("FAKE", "Echo", {IntegerArg(1)}, 5000);
    EXPECT_FALSE(r.ok) << c.what;
    ExpectContains(r.error, c.error);
    // A refused reply must not deliver part of its values.
    EXPECT_EQ(0, r.Count()) << c.what;
  }
}

TEST_F(Faults, AClientRefusesToSendMoreValuesThanAServerTakesWithTheServersText) {
  // 1048577 values, one more than 1 << 20. At five bytes each they take 5242885 bytes, well below
  // the usual frame limit of 16777216, so it is the count that gets refused and not the size.
  const uint32_t tooMany = (1u << 20) + 1;
  const std::vector<NvVarRec> args(tooMany, IntegerArg(7));
  // Nothing reaches the peer: it would answer any frame it got with success.
  std::atomic<bool> received{false};
  FakeServer peer([&](uint32_t id) {
    received = true;
    return Header("NVRP", id, 5) + std::string("\0", 1) + Le32(0);
  });
  InitWith(ServerLine("PEER", peer.port()));
  CallResult refused = Call("PEER", "Count", args, 5000);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ("malformed request: value count 1048577 exceeds the frame", refused.error);
  EXPECT_FALSE(received.load());

  // What a server answers to the same frame sent by hand.
  TestServer server;
  std::string values;
  // One integer on the wire: the tag 0 and four bytes of value, as the client would have encoded
  // IntegerArg(7).
  for (uint32_t i = 0; i < tooMany; ++i) values += std::string("\0", 1) + Le32(7);
  const std::string body = RequestBody("Orbix", "Echo", values, tooMany);
  const Socket fd = ConnectRaw(server.port());
  SendRaw(fd, Header("NVRQ", 3, static_cast<uint32_t>(body.size())) + body);
  // Comparing with the client's own text keeps the two sides in agreement: a caller reads the same
  // error whichever side refuses.
  EXPECT_EQ(refused.error, ErrorTextOfReply(ReadUntilClosed(fd)));
  CloseRaw(fd);
}

// Its text of 100 bytes cannot fit into a reply of 64, while the request that asks for it does.
void Big(void*, const char*, const NvArg*, int32_t, NvReply* reply) {
  const std::string text(100, 'b');
  NvReplyAddString(reply, text.data(), static_cast<int32_t>(text.size()));
}

// The same 100-byte text is refused in two places. With MaxFrameBytes=64 the client stops it
// before sending; without that line the request goes out and the server, limited to 64, refuses
// its body of 120 bytes: the text and 20 bytes around it. The call to "Big" then tests the limit
// on the way back.
TEST_F(Faults, FrameLimitsOnBothSides) {
  TestServer server(0, /*maxFrame=*/64);
  NvServerRegister(server.get(), "Big", Big, nullptr);
  NvVarRec big = IntegerArg(0);
  big.VType = NV_VK_STRING;
  char* text = MakeText(std::string(100, 'a'));
  // The record only borrows the text, which must live until the last call that passes big. The
  // checks below are all EXPECT, which do not leave the function, so FreeText is reached even when
  // one of them fails.
  big.VString = text;

  InitWith(ServerLine("SMALL", server.port()) + "MaxFrameBytes=64\n");
  CallResult local = Call("SMALL", "Echo", {big});
  EXPECT_EQ("request larger than the frame limit of 64 bytes", local.error);

  InitWith(ServerLine("SMALL", server.port()));
  CallResult remote = Call("SMALL", "Echo", {big});
  EXPECT_FALSE(remote.ok);
  EXPECT_EQ("malformed request: frame of 120 bytes exceeds the limit of 64", remote.error);
  CallResult reply = Call("SMALL", "Big");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ("reply larger than the frame limit of 64 bytes", reply.error);
  EXPECT_TRUE(Call("SMALL", "Station").ok);  // the connection dropped by the server is made again
  FreeText(text);
}

}  // namespace
