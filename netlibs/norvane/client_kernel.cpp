/*
 * Runs remote calls for the process and keeps the state they share. Init stores the settings; a
 * call then copies what it needs under the state lock, marshals its arguments, waits for its turn
 * on the server's connection, exchanges one frame and hands the values to the module. Calls are
 * refused until Init has run, and again after Finalize or Release. Connections are shared
 * pointers, so dropping them from the map does not take them from a call in flight.
 */
#include "netlibs/norvane/client_kernel.h"

#include <algorithm>
#include <new>

#include "netlibs/norvane/value_marshal.h"

namespace norvane {

// Placement new into static storage means that no destructor is registered for process exit; the
// static pointer makes the first construction thread-safe.
ClientKernel& ClientKernel::Instance() {
  alignas(ClientKernel) static unsigned char storage[sizeof(ClientKernel)];
  static ClientKernel* const kernel = new (storage) ClientKernel();
  return *kernel;
}

void ClientKernel::Init(std::string station, KernelSettings settings) {
  // Declared before the lock and so destroyed after its release: closing the old sockets does not
  // hold up other threads. Finalize and Release rely on the same order.
  std::map<std::string, std::shared_ptr<ClientConnection>> old;
  std::lock_guard lock(mutex_);
  ready_ = true;
  station_ = std::move(station);
  settings_ = std::move(settings);
  old.swap(connections_);  // calls in flight keep their own reference
}

void ClientKernel::Finalize() {
  std::map<std::string, std::shared_ptr<ClientConnection>> old;
  std::lock_guard lock(mutex_);
  ready_ = false;
  old.swap(connections_);
}

void ClientKernel::Release() {
  std::map<std::string, std::shared_ptr<ClientConnection>> old;
  KernelSettings settings;
  std::string station;
  std::lock_guard lock(mutex_);
  ready_ = false;
  old.swap(connections_);
  settings_ = std::move(settings);
  station_.swap(station);
}

void ClientKernel::BeforeFork() { mutex_.lock(); }

void ClientKernel::AfterForkInParent() { mutex_.unlock(); }

void ClientKernel::AfterForkInChild() {
  // A connection that a call of the parent held stays referenced by that call, which does not exist here: it is
  // left unfreed, with its socket closed.
  for (auto& entry : connections_) entry.second->ResetAfterFork();
  connections_.clear();
  mutex_.unlock();
}

// Server names match without regard to ASCII case: "relayhub" and "RELAYHUB" share one connection,
// whose own error texts keep the spelling of the call that created it. The object is made here,
// but its socket is opened in Exchange.
bool ClientKernel::Resolve(const std::string& server, Target& out, std::string& error) {
  std::lock_guard lock(mutex_);
  if (!ready_) {
    error = "the kernel is not initialised (RPCInit or RPCInitEx first)";
    return false;
  }
  const std::string key = UpperAscii(server);
  const auto found = settings_.servers.find(key);
  if (found == settings_.servers.end()) {
    error = "unknown server name \"" + server + "\"";
    return false;
  }
  auto& connection = connections_[key];
  if (!connection) connection = std::make_shared<ClientConnection>(server, found->second);
  out.connection = connection;
  out.station = station_;
  out.maxTimeoutMs = settings_.maxTimeoutMs;
  out.maxFrameBytes = settings_.maxFrameBytes;
  return true;
}

bool ClientKernel::Call(const RemoteCall& call, std::string& error) {
  const Deadline start = Clock::now();
  Target target;
  if (!Resolve(call.server, target, error)) return false;
  ModuleProcs procs;
  if (!ModuleRegistry::Instance().Find(call.module, procs)) {
    error = "the module has not registered its procedures (SetReadWritePersistentProcs)";
    return false;
  }
  if (call.procedure.empty()) {
    error = "empty procedure name";
    return false;
  }
  if (call.timeoutMs <= 0) {
    error = "the time-out must be a positive number of milliseconds";
    return false;
  }
  // Only a positive value reaches the cast. A call asking for 300000 ms under a limit of 200 gets
  // 200, counted from start, so marshalling and waiting for the turn use up the same time.
  const uint32_t timeoutMs = std::min(static_cast<uint32_t>(call.timeoutMs), target.maxTimeoutMs);
  const Deadline deadline = start + std::chrono::milliseconds(timeoutMs);

  Request request;
  request.station = target.station;
  request.procedure = call.procedure;
  if (!ArgsToWire(procs, call.args, call.count, target.maxFrameBytes, request.args, error)) return false;
  const uint32_t callId = nextCallId_.fetch_add(1, std::memory_order_relaxed);
  const std::vector<uint8_t> frame = EncodeRequest(callId, request);
  // The limit applies to the body alone, without the header.
  if (frame.size() - kHeaderSize > target.maxFrameBytes) {
    error = "request larger than the frame limit of " + std::to_string(target.maxFrameBytes) + " bytes";
    return false;
  }

  Reply reply;
  {
    TurnLock& turn = target.connection->Lock();
    if (!turn.AcquireBy(deadline)) {
      error = "time-out after " + std::to_string(timeoutMs) + " ms waiting for the connection to server \"" +
              call.server + "\" (another call is using it)";
      return false;
    }
    // The turn ends with this block, before the module's procedures run on the results.
    const TurnLock::Held held(turn);
    if (!target.connection->Exchange(frame, callId, target.maxFrameBytes, deadline, timeoutMs, reply, error))
      return false;
  }
  if (!reply.ok) {
    error = reply.error.empty() ? "the server reported a failure without a text" : reply.error;
    return false;
  }
  // WireToResults runs only if the check passes. reply must outlive both steps, since the texts of
  // a large reply stay in reply.frame.
  return CheckResultsDeliverable(procs, reply.values, error) &&
         WireToResults(procs, reply.values, call.results, error);
}

}  // namespace norvane
