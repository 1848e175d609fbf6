#include "netlibs/norvane/client_connection.h"

namespace norvane {
namespace {

std::string IoFailure(IoStatus status, int err, const std::string& what, uint32_t timeoutMs) {
  switch (status) {
    case IoStatus::TimedOut: return "time-out after " + std::to_string(timeoutMs) + " ms " + what;
    case IoStatus::Closed: return "connection closed by the server " + what;
    default: return "network error " + what + ": " + ErrnoText(err);
  }
}

}  // namespace

bool TurnLock::AcquireBy(Deadline deadline) {
  std::unique_lock lock(mutex_);
  if (!free_.wait_until(lock, deadline, [this] { return !busy_; })) return false;
  busy_ = true;
  return true;
}

void TurnLock::Release() {
  {
    std::lock_guard lock(mutex_);
    busy_ = false;
  }
  free_.notify_one();
}

ClientConnection::ClientConnection(std::string serverName, Endpoint endpoint)
    : serverName_(std::move(serverName)), endpoint_(std::move(endpoint)) {}

bool ClientConnection::Fail(std::string text, std::string& error) {
  fd_.Reset();
  error = std::move(text);
  return false;
}

bool ClientConnection::Exchange(const std::vector<uint8_t>& frame, uint32_t callId, uint32_t maxBody,
                                Deadline deadline, uint32_t timeoutMs, Reply& reply, std::string& error) {
  const std::string quoted = "\"" + serverName_ + "\"";
  // A peer that closed the kept connection leaves it readable (end of stream); make a new one then.
  if (fd_.Valid() && !LooksAlive(fd_.Get())) fd_.Reset();
  if (!fd_.Valid()) {
    std::string why;
    const IoStatus s = ConnectTo(endpoint_, deadline, fd_, why);
    if (s != IoStatus::Ok) return Fail("server " + quoted + ": " + why, error);
  }
  int err = 0;
  IoStatus s = SendAll(fd_.Get(), frame.data(), frame.size(), deadline, -1, err);
  if (s != IoStatus::Ok) return Fail(IoFailure(s, err, "while sending to server " + quoted, timeoutMs), error);

  uint8_t header[kHeaderSize];
  s = RecvExact(fd_.Get(), header, sizeof header, deadline, -1, err);
  if (s != IoStatus::Ok)
    return Fail(IoFailure(s, err, "while waiting for the reply of server " + quoted, timeoutMs), error);
  FrameHeader h;
  std::string why;
  if (!ParseHeader(header, FrameKind::Reply, maxBody, h, why))
    return Fail("malformed reply from server " + quoted + ": " + why, error);
  if (h.callId != callId) return Fail("malformed reply from server " + quoted + ": wrong call id", error);

  std::vector<uint8_t> body;
  s = RecvBody(fd_.Get(), h.bodyLength, body, deadline, -1, err);
  if (s != IoStatus::Ok)
    return Fail(IoFailure(s, err, "while receiving the reply of server " + quoted, timeoutMs), error);
  if (!DecodeReplyBody(body.data(), body.size(), reply, why))
    return Fail("malformed reply from server " + quoted + ": " + why, error);
  return true;
}

}  // namespace norvane
