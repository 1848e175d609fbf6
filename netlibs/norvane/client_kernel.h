// The client half's process-wide state: whether the kernel is ready, the station name every request carries, the
// server names, the limits and one kept connection per server name. Thread-safe; the state lock is never held
// across network I/O or a module's procedures.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "netlibs/norvane/client_connection.h"
#include "norvane.h"
#include "netlibs/norvane/settings.h"

namespace norvane {

struct RemoteCall {
  void* module = nullptr;
  std::string server;
  std::string procedure;
  const NvVarRec* args = nullptr;
  int32_t count = 0;
  NvVarRec** results = nullptr;
  int32_t timeoutMs = 0;
};

class ClientKernel {
 public:
  // Never destroyed: hosts' threads may still call while the process exits. Release, run when the library is
  // unloaded, leaves it holding no memory.
  static ClientKernel& Instance();

  // Takes over the settings; drops the connections of an earlier initialisation.
  void Init(std::string station, KernelSettings settings);
  void Finalize();
  // Finalize, and forget the station and the settings too.
  void Release();
  bool Call(const RemoteCall& call, std::string& error);

  // Around fork. The child keeps the initialisation but none of the parent's connections (its first call to a
  // server connects anew), so that the two processes never share a socket.
  void BeforeFork();
  void AfterForkInParent();
  void AfterForkInChild();

 private:
  struct Target {
    std::shared_ptr<ClientConnection> connection;
    std::string station;
    uint32_t maxTimeoutMs = 0;
    uint32_t maxFrameBytes = 0;
  };
  bool Resolve(const std::string& server, Target& out, std::string& error);

  std::mutex mutex_;
  bool ready_ = false;
  std::string station_;
  KernelSettings settings_;
  std::map<std::string, std::shared_ptr<ClientConnection>> connections_;  // by upper-case server name
  std::atomic<uint32_t> nextCallId_{1};
};

}  // namespace norvane
