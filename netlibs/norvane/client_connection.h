// The kept connection to one server. A call holds the connection's lock for its whole exchange, so calls to one
// server take turns; any failure closes the socket and the next call connects again.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "netlibs/norvane/frame.h"
#include "netlibs/norvane/settings.h"
#include "netlibs/norvane/socket_io.h"

namespace norvane {

class ClientConnection {
 public:
  ClientConnection(std::string serverName, Endpoint endpoint);

  // Sends one request frame and receives its reply, all by `deadline`. The caller holds Lock().
  bool Exchange(const std::vector<uint8_t>& frame, uint32_t callId, uint32_t maxBody, Deadline deadline,
                uint32_t timeoutMs, Reply& reply, std::string& error);

  std::timed_mutex& Lock() { return lock_; }

 private:
  bool Fail(std::string text, std::string& error);

  const std::string serverName_;
  const Endpoint endpoint_;
  std::timed_mutex lock_;
  Fd fd_;
};

}  // namespace norvane
