// The kept connection to one server. A call holds the connection's lock for its whole exchange, so calls to one
// server take turns; any failure closes the socket and the next call connects again.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "netlibs/norvane/frame.h"
#include "netlibs/norvane/settings.h"
#include "netlibs/norvane/socket_io.h"

namespace norvane {

// A lock that can be waited for until a deadline.
class TurnLock {
 public:
  bool AcquireBy(Deadline deadline);
  void Release();
  // In the child of a fork: free, with no waiter (those that waited in the parent do not exist here).
  void ResetAfterFork();

  // Releases an acquired lock when it goes out of scope.
  class Held {
   public:
    explicit Held(TurnLock& lock) : lock_(lock) {}
    ~Held() { lock_.Release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    TurnLock& lock_;
  };

 private:
  std::mutex mutex_;
  std::condition_variable free_;
  bool busy_ = false;
};

class ClientConnection {
 public:
  ClientConnection(std::string serverName, Endpoint endpoint);

  // Sends one request frame and receives its reply, all by `deadline`. The caller holds Lock().
  bool Exchange(const std::vector<uint8_t>& frame, uint32_t callId, uint32_t maxBody, Deadline deadline,
                uint32_t timeoutMs, Reply& reply, std::string& error);

  TurnLock& Lock() { return lock_; }

  // In the child of a fork: closes the child's copy of the socket, which the parent goes on using, and frees the
  // lock. Nothing else may use the connection afterwards.
  void ResetAfterFork();

 private:
  bool Fail(std::string text, std::string& error);

  const std::string serverName_;
  const Endpoint endpoint_;
  TurnLock lock_;
  Fd fd_;
  std::vector<uint8_t> inbox_;  // the reply being read; kept between calls for its capacity
  // Replies in a row that did not come within the spin: a server that answers slowly is waited for without spinning,
  // apart from a look now and then to notice when it answers quickly again.
  unsigned slowReplies_ = 0;
  unsigned callsSinceSpin_ = 0;
};

}  // namespace norvane
