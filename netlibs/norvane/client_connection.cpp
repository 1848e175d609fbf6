#include "netlibs/norvane/client_connection.h"

#include <new>

namespace norvane {
namespace {

// Read with the reply's header, so that a small reply needs one system call.
constexpr size_t kSmallReplySlack = 4096;
// A reply buffer larger than this is not kept for the next call.
constexpr size_t kKeptInboxBytes = 64 * 1024;
// How long the caller looks for a reply before it sleeps: a server on the same host or network often answers a
// small request within this time, and the sleep and wake-up would cost about as much again.
constexpr std::chrono::microseconds kReplySpin{50};
// After this many slow replies in a row only every kSpinProbeInterval-th call spins.
constexpr unsigned kSlowRepliesBeforeNoSpin = 4;
constexpr unsigned kSpinProbeInterval = 16;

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

void TurnLock::ResetAfterFork() {
  // Made anew rather than unlocked or destroyed: a condition variable that counts a waiter of the parent would wait
  // for it at its destruction.
  new (&mutex_) std::mutex();
  new (&free_) std::condition_variable();
  busy_ = false;
}

void ClientConnection::ResetAfterFork() {
  lock_.ResetAfterFork();
  fd_.Reset();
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
  // Only failures name the server: the text is made when one happens.
  const auto quoted = [this] { return "\"" + serverName_ + "\""; };
  // A peer that closed the kept connection leaves it readable (end of stream); make a new one then.
  if (fd_.Valid() && !LooksAlive(fd_.Get())) fd_.Reset();
  if (!fd_.Valid()) {
    std::string why;
    const IoStatus s = ConnectTo(endpoint_, deadline, fd_, why);
    if (s != IoStatus::Ok) return Fail("server " + quoted() + ": " + why, error);
  }
  int err = 0;
  IoStatus s = SendAll(fd_.Get(), frame.data(), frame.size(), deadline, -1, err);
  if (s != IoStatus::Ok) return Fail(IoFailure(s, err, "while sending to server " + quoted(), timeoutMs), error);

  // The header and, for a small reply, its body come in one read.
  inbox_.clear();
  const bool spin = slowReplies_ < kSlowRepliesBeforeNoSpin || ++callsSinceSpin_ >= kSpinProbeInterval;
  bool spinMissed = false;
  s = ReadAtLeast(fd_.Get(), inbox_, kHeaderSize, kSmallReplySlack, deadline, -1, err,
                  spin ? kReplySpin : std::chrono::microseconds(0), &spinMissed);
  if (spin) {
    callsSinceSpin_ = 0;
    slowReplies_ = spinMissed ? slowReplies_ + (slowReplies_ < kSlowRepliesBeforeNoSpin) : 0;
  }
  if (s != IoStatus::Ok)
    return Fail(IoFailure(s, err, "while waiting for the reply of server " + quoted(), timeoutMs), error);
  FrameHeader h;
  std::string why;
  if (!ParseHeader(inbox_.data(), FrameKind::Reply, maxBody, h, why))
    return Fail("malformed reply from server " + quoted() + ": " + why, error);
  if (h.callId != callId) return Fail("malformed reply from server " + quoted() + ": wrong call id", error);

  const size_t frameSize = kHeaderSize + size_t{h.bodyLength};
  s = ReadAtLeast(fd_.Get(), inbox_, frameSize, 0, deadline, -1, err);
  if (s != IoStatus::Ok)
    return Fail(IoFailure(s, err, "while receiving the reply of server " + quoted(), timeoutMs), error);
  // A large reply keeps its frame and leaves its texts in it: a 6 MB text is copied once, into the result, not
  // first into the decoded value.
  const bool keepFrame = frameSize > kKeptInboxBytes;
  if (keepFrame) reply.frame = std::move(inbox_);
  const std::vector<uint8_t>& received = keepFrame ? reply.frame : inbox_;
  if (!DecodeReplyBody(received.data() + kHeaderSize, h.bodyLength, reply, why, keepFrame))
    return Fail("malformed reply from server " + quoted() + ": " + why, error);
  // Bytes past the reply answer nothing we asked: the connection is out of step and is not used again. Nor is one
  // whose server refused the request as malformed and is ending it: where the end of the stream may come after the
  // reply (Windows sends them apart), the next request would otherwise go into the closing connection.
  if (received.size() > frameSize || (!reply.ok && IsMalformedRequestText(reply.error))) fd_.Reset();
  if (inbox_.capacity() > kKeptInboxBytes) std::vector<uint8_t>().swap(inbox_);
  return true;
}

}  // namespace norvane
