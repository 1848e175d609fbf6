// Faults on the way to the server: nobody listening, no server named, a server that goes away, one that never
// answers, and peers that send garbage.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>

#include "qualmex32.h"
#include "travix32.h"
#include "tests/fixture.h"
#include "platform/sys/system.h"

namespace orbtest {
namespace {

using Faults = MonitorTest;

// Lowers the kernel's time-out for one test; read when the kernel initialises.
class ShortTimeOut {
 public:
  // Has to be constructed before the test's first request, since a kernel that is already running
  // would not see the new value.
  ShortTimeOut() { sys::SetEnvironment("NORVANE_MAX_TIMEOUT_MS", "300"); }
  ~ShortTimeOut() { sys::SetEnvironment("NORVANE_MAX_TIMEOUT_MS", nullptr); }
};

TEST_F(Faults, NoServerListeningAnswersOneEveryTime) {
  const std::string config = dir_.File("nobody.ini");
  WriteFile(config, ConfigText({{"Station", "Bar2"}}, {{"RELAYHUB", ClosedPort()}}));
  // The second round shows that a failed connection is not remembered as final; each round adds
  // two lines to the log.
  for (int i = 0; i < 2; ++i) {
    Result r = host_->Report(config, ORB_RK_ORDERS, {I(1)});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.text, "");
    EXPECT_NE(r.reason.find("Exception initializing connect to RELAYHUB"), std::string::npos) << r.reason;
  }
  // Each request tried the connection again.
  EXPECT_EQ(LogLines(dir_.File("nobody.log")).size(), 4u);
}

TEST_F(Faults, AFileThatNamesNoKnownServerAnswersOne) {
  const std::string config = dir_.File("unnamed.ini");
  // The named server has no section of its own in the file, so there is no address to connect to.
  WriteFile(config, "[Config]\nServer=NOWHERE\n");
  Result r = host_->Report(config, ORB_RK_ORDERS);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.reason.find("NOWHERE"), std::string::npos) << r.reason;
}

TEST_F(Faults, AConfigurationFileOfJunkGivesTheDefaultsAndNoServer) {
  const std::string config = dir_.File("junk.ini");
  std::string junk;
  // A fixed formula instead of random numbers, so each run gets the same 70000 bytes, zeros and
  // control characters included.
  for (int i = 0; i < 70000; ++i) junk += static_cast<char>((i * 7919 + (i >> 3)) & 0xff);
  WriteFile(config, junk);
  Result r = host_->Report(config, ORB_RK_ORDERS);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.reason.find("connect to RELAYHUB"), std::string::npos) << r.reason;
  EXPECT_EQ(LogLines(dir_.File("junk.log")).size(), 2u);
}

TEST_F(Faults, AServerWithoutTheReportProcedureFailsTheCall) {
  KernelServer checkOnly;
  // Only the connection check is registered. The connection succeeds, and the missing report
  // procedure shows up as code 0 with an empty text and a reason.
  checkOnly.On("RefCanLoadCollections", [](const std::string&, const std::vector<NvArg>&, NvReply*) {});
  checkOnly.Start();
  const std::string config = dir_.File("check-only.ini");
  WriteFile(config, ConfigText({{"Station", "Bar2"}}, {{"RELAYHUB", checkOnly.Port()}}));
  Result r = host_->Report(config, ORB_RK_ORDERS);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.text, "");
  EXPECT_NE(r.reason.find("unknown procedure"), std::string::npos) << r.reason;
  host_->Close();
  checkOnly.Stop();
}

TEST_F(Faults, AWorkerThatEndsThroughAnErrorLeavesRequestsAnsweringOne) {
  // A successful request first, so that a worker is running and can be ended.
  EXPECT_EQ(host_->Report(config_, ORB_RK_ORDERS).text, "i2");
  // Waits in no-switch mode are reported with code 140; marked to raise, the report ends the worker's loop.
  ExceptError(140);
  // From here the worker's next wait is reported with code 140, and that report now raises inside
  // its loop.
  SetNoSwitchMode(1);
  const std::string log = dir_.File("hall.log");
  // The worker ends in its own time, so the test looks at the log every 20 ms and gives up after
  // 30 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto ended = [&] {
    for (const std::string& line : LogLines(log))
      if (line.rfind("3806: Orbix:Main thread terminated", 0) == 0) return true;
    return false;
  };
  while (!ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Mode and error marking are restored before the assertion, so a failure here does not carry
  // them into later tests.
  SetNoSwitchMode(0);
  ClearErrorSpecials(140);
  ASSERT_TRUE(ended());
  Result r = host_->Report(config_, ORB_RK_ORDERS);
  EXPECT_EQ(r.code, 1);
  // The text is that of the earlier successful request; only the code and the reason tell that
  // this one failed.
  EXPECT_EQ(r.text, "i2");
  EXPECT_NE(r.reason.find("the worker has ended"), std::string::npos) << r.reason;
  // The special treatment of code 70 is lifted just around Close, so that the closing message can
  // appear as the last line of the log.
  ClearErrorSpecials(70);
  host_->Close();  // the ended worker's thread is still there to be closed
  IgnoreError(70);
  EXPECT_EQ(LogLines(log).back(), "70: Done() finished");
}

TEST_F(Faults, AServerThatGoesAwayAfterTheCheckFailsTheReportCall) {
  EXPECT_EQ(host_->Report(config_, ORB_RK_ORDERS).text, "i2");
  server_.Stop();
  Result r = host_->Report(config_, ORB_RK_ORDERS);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.text, "");
  EXPECT_FALSE(r.reason.empty());
  // The context stays connected: once the server is back the next request goes straight to the report call.
  server_.Start(server_.Port());
  // The server is back on its former port, the one the configuration names, so the same context
  // can reach it.
  r = host_->Report(config_, ORB_RK_ORDERS);
  EXPECT_EQ(r.code, 0) << r.reason;
  EXPECT_EQ(r.text, "i2");
  // Three requests but a single check: neither the failure nor the restart made the context
  // connect anew.
  EXPECT_EQ(server_.Calls("RefCanLoadCollections"), 1);
}

TEST_F(Faults, APeerThatNeverAnswersTimesOut) {
  ShortTimeOut shortTimeOut;
  RawServer silent([](int fd) {
    char buffer[512];
    // Reads and drops what arrives until the client closes the connection, so the client sees an
    // open peer that stays silent.
    while (Receive(fd, buffer, sizeof buffer) > 0) {
    }
  });
  const std::string config = dir_.File("silent.ini");
  WriteFile(config, ConfigText({{"Station", "Bar2"}}, {{"RELAYHUB", silent.Port()}}));
  Result r = host_->Report(config, ORB_RK_ORDERS);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.text, "");
}

// Holds back the server's answers until opened; shared with the server's threads.
class Gate {
 public:
  void Wait() {
    std::unique_lock<std::mutex> g(lock_);
    // The condition is tested before waiting, so a thread that arrives after Open passes at once.
    changed_.wait(g, [this] { return open_; });
  }
  void Open() {
    std::lock_guard<std::mutex> g(lock_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
};

TEST_F(Faults, AReportCallThatNeverGetsItsAnswerTimesOut) {
  ShortTimeOut shortTimeOut;
  // Shared ownership lets the handler keep the gate alive even if the server still uses it after
  // the test body has ended.
  auto gate = std::make_shared<Gate>();
  SetReport([gate](const std::string&, const std::vector<NvArg>&, NvReply* reply) {
    gate->Wait();
    NvReplyAddString(reply, "late", 4);
  });
  Result r = host_->Report(config_, ORB_RK_ORDERS);
  // Opened only after the request has timed out. The server's thread is still waiting in the
  // handler and could not finish without this.
  gate->Open();
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.text, "");
  EXPECT_FALSE(r.reason.empty());
}

// Gives the four bytes in the machine's own order, as the frames below carry their counts and
// lengths.
std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// Garbage answers, each sent in place of a proper reply.
const struct Garbage {
  const char* name;
  // Gets the request because most of the replies start from a proper frame built for it and spoil
  // one part.
  std::string (*reply)(const std::string& request);
} kGarbage[] = {
    {"not a frame", [](const std::string&) { return std::string("HTTP/1.0 200 OK\r\n\r\n<html>"); }},
    {"huge declared length", [](const std::string& rq) { return ReplyFrame(rq, "").substr(0, 12) + U32(~0u); }},
    {"truncated body", [](const std::string& rq) { return (ReplyFrame(rq, std::string(100, '\0'))).substr(0, 30); }},
    {"request magic", [](const std::string& rq) { return "NVRQ" + ReplyFrame(rq, std::string(1, '\0') + U32(0)).substr(4); }},
    {"huge value count", [](const std::string& rq) { return ReplyFrame(rq, std::string(1, '\0') + U32(1000000000)); }},
    {"huge text length", [](const std::string& rq) {
       // One text value that claims 2147483647 bytes and supplies none.
       return ReplyFrame(rq, std::string(1, '\0') + U32(1) + std::string(1, '\x0b') + U32(0x7fffffff));
     }},
    {"unknown tag", [](const std::string& rq) { return ReplyFrame(rq, std::string(1, '\0') + U32(1) + "\x05" + U32(0)); }},
    {"trailing bytes", [](const std::string& rq) { return ReplyFrame(rq, std::string(1, '\0') + U32(0) + "xyz"); }},
};

// A peer that answers the first `good` requests properly (success, no values) and then sends garbage.
void ServeGarbage(int fd, const Garbage& garbage, int good) {
  // Counts the requests of this call: with good = 1 the first gets a proper answer and the second
  // the garbage.
  for (int n = 0;; ++n) {
    const std::string request = ReadFrame(fd);
    if (request.empty()) return;
    if (n < good) {
      // A zero status byte and a zero value count form the smallest successful reply.
      WriteAll(fd, ReplyFrame(request, std::string(1, '\0') + U32(0)));
    } else {
      WriteAll(fd, garbage.reply(request));
      // Ends the outgoing side, so a client waiting for the rest of a cut-off frame sees the end
      // of the data instead of waiting for its time-out.
      ShutdownSending(fd);
    }
  }
}

TEST_F(Faults, GarbageFromThePeerIsAFailureCode) {
  // The fixture's host is closed and unloaded first, because each round below loads and unloads a
  // host of its own.
  host_->Close();
  ASSERT_TRUE(host_->Unload());
  for (const Garbage& garbage : kGarbage) {
    for (int good : {0, 1}) {  // garbage for the connection check, then for the report call
      SCOPED_TRACE(std::string(garbage.name) + (good ? " for the report" : " for the check"));
      RawServer peer([&garbage, good](int fd) { ServeGarbage(fd, garbage, good); });
      const std::string config = dir_.File("garbage.ini");
      WriteFile(config, ConfigText({{"Station", "Bar2"}}, {{"RELAYHUB", peer.Port()}}));
      Host host;
      Result r = host.Report(config, ORB_RK_ORDERS, {S("a")});
      // Garbage in answer to the check means there is no connection, code 1; after a proper check,
      // only the report call fails, with code 0.
      EXPECT_EQ(r.code, good ? 0 : 1);
      EXPECT_EQ(r.text, "");
      host.Close();
      EXPECT_TRUE(host.Unload());
    }
  }
  // Puts back a host for the fixture in place of the one unloaded above.
  host_ = std::make_unique<Host>();
}

}  // namespace
}  // namespace orbtest
