// The server half: named procedures served over TCP, one thread accepting and one per connection. A malformed,
// oversized or stalled frame ends only its own connection.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "netlibs/norvane/frame.h"
#include "norvane.h"
#include "netlibs/norvane/socket_io.h"

// The reply a procedure builds. Values beyond the frame limit turn it into an error reply when it is sent.
struct NvReply {
  norvane::Reply reply;
  size_t encodedSize = 1 + 4;  // status and value count
  uint32_t maxBytes = norvane::kFrameCeiling;
  bool overflow = false;

  bool Add(norvane::WireValue value);
  void Fail(std::string text);
};

namespace norvane {

inline constexpr size_t kMaxServerConnections = 256;
// Once a frame has begun, the rest of it (and the reply) must move within this time or the connection is dropped.
inline constexpr std::chrono::seconds kFrameTimeout{30};

class RpcServer {
 public:
  RpcServer() = default;
  ~RpcServer();
  RpcServer(const RpcServer&) = delete;
  RpcServer& operator=(const RpcServer&) = delete;

  void Register(const std::string& name, NvServerProc proc, void* user);
  bool SetMaxFrameBytes(uint32_t bytes, std::string& error);
  bool Listen(const std::string& host, uint16_t port, std::string& error);
  uint16_t Port() const { return port_.load(); }
  bool Start(std::string& error);
  void Stop();

 private:
  struct Procedure {
    NvServerProc proc = nullptr;
    void* user = nullptr;
  };
  struct Connection {
    Fd fd;
    std::thread thread;
    std::atomic<bool> finished{false};
  };

  void AcceptLoop();
  void Serve(Connection& connection);
  Reply Dispatch(const Request& request);
  void SendError(Socket fd, uint32_t callId, const std::string& text);
  void ReapFinished();

  std::mutex procMutex_;
  std::map<std::string, Procedure> procedures_;  // by upper-case name

  std::mutex stateMutex_;  // Listen, Start, Stop
  Fd listener_;
  sys::StopSignal stop_;  // raised once Stop begins
  std::atomic<uint16_t> port_{0};
  std::atomic<uint32_t> maxFrame_{kFrameCeiling};
  bool running_ = false;
  std::thread acceptThread_;
  std::list<std::unique_ptr<Connection>> connections_;  // the accept thread's, until Stop has joined it
};

}  // namespace norvane
