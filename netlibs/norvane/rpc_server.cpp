#include "netlibs/norvane/rpc_server.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "netlibs/norvane/settings.h"

bool NvReply::Add(norvane::WireValue value) {
  if (!reply.ok || overflow) return true;  // a failed or overflowing reply drops further values
  encodedSize += norvane::EncodedValueSize(value);
  if (encodedSize > maxBytes || reply.values.size() >= norvane::kMaxValues) {
    overflow = true;
    reply.values.clear();
    return true;
  }
  reply.values.push_back(std::move(value));
  return true;
}

void NvReply::Fail(std::string text) {
  reply.ok = false;
  reply.values.clear();
  reply.error = std::move(text);
}

namespace norvane {
namespace {

constexpr std::chrono::milliseconds kLingerTime{500};
constexpr size_t kLingerBytes = 1u << 20;
// Read with a request's header, so that a small request needs one system call.
constexpr size_t kSmallRequestSlack = 4096;
// A larger read buffer is released once its requests have been served.
constexpr size_t kKeptInboxBytes = 64 * 1024;

NvArg ToArg(const WireValue& v) {
  NvArg a{};
  a.tag = v.tag;
  a.number = v.number;
  switch (v.tag) {
    case NV_VK_EXTENDED: std::copy(v.bytes.begin(), v.bytes.begin() + kExtendedSize, a.extended); break;
    case NV_VK_SHORT_STRING:
    case NV_VK_CHAR_PTR:
    case NV_VK_STRING:
      a.text = v.bytes.c_str();
      a.textLength = static_cast<int32_t>(v.bytes.size());
      break;
    case NV_VK_OBJECT:
      a.struc = reinterpret_cast<const uint8_t*>(v.bytes.data());
      a.strucLength = static_cast<int32_t>(v.strucLength);
      a.data = a.struc + v.strucLength;
      a.dataLength = static_cast<int32_t>(v.bytes.size() - v.strucLength);
      break;
    default: break;
  }
  return a;
}

}  // namespace

RpcServer::~RpcServer() { Stop(); }

void RpcServer::Register(const std::string& name, NvServerProc proc, void* user) {
  std::lock_guard lock(procMutex_);
  procedures_[UpperAscii(name)] = Procedure{proc, user};
}

bool RpcServer::SetMaxFrameBytes(uint32_t bytes, std::string& error) {
  if (bytes < kFrameFloor) {
    error = "the frame limit must be at least " + std::to_string(kFrameFloor) + " bytes";
    return false;
  }
  maxFrame_ = std::min(bytes, kFrameCeiling);
  return true;
}

bool RpcServer::Listen(const std::string& host, uint16_t port, std::string& error) {
  std::lock_guard lock(stateMutex_);
  if (running_ || listener_.Valid()) {
    error = "the server is already listening";
    return false;
  }
  uint16_t bound = 0;
  if (!ListenOn(host.empty() ? "127.0.0.1" : host, port, listener_, bound, error)) return false;
  port_ = bound;
  return true;
}

bool RpcServer::Start(std::string& error) {
  std::lock_guard lock(stateMutex_);
  if (running_) {
    error = "the server is already running";
    return false;
  }
  if (!listener_.Valid()) {
    error = "the server is not listening (NvServerListen first)";
    return false;
  }
  if (!stop_.Make(error)) return false;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  running_ = true;
  return true;
}

void RpcServer::Stop() {
  std::lock_guard lock(stateMutex_);
  if (running_) {
    stop_.Raise();
    acceptThread_.join();
    for (auto& c : connections_) c->thread.join();
    connections_.clear();
    stop_.Reset();
    running_ = false;
  }
  listener_.Reset();
  port_ = 0;
}

void RpcServer::ReapFinished() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if ((*it)->finished) {
      (*it)->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void RpcServer::AcceptLoop() {
  const Socket wake = stop_.WaitHandle();
  for (;;) {
    const IoStatus s = WaitFor(listener_.Get(), sys::kReadable, Clock::now() + std::chrono::seconds(1), wake);
    if (s == IoStatus::Stopped) return;
    ReapFinished();
    if (s != IoStatus::Ok) continue;
    Fd fd(sys::Accept(listener_.Get()));
    if (!fd.Valid()) {
      if (sys::Kind(sys::LastError()) == sys::ErrorKind::OutOfResources) {
        // Out of descriptors: back off instead of spinning on a listener that stays readable.
        if (WaitFor(wake, sys::kReadable, Clock::now() + std::chrono::milliseconds(100), -1) == IoStatus::Ok) return;
      }
      continue;
    }
    if (connections_.size() >= kMaxServerConnections) continue;  // refused by closing at once
    sys::SetNoDelay(fd.Get());
    auto connection = std::make_unique<Connection>();
    connection->fd = std::move(fd);
    Connection& c = *connection;
    connections_.push_back(std::move(connection));
    try {
      c.thread = std::thread([this, &c] {
        Serve(c);
        c.fd.Reset();
        c.finished = true;
      });
    } catch (const std::system_error&) {
      connections_.pop_back();  // no thread to serve it: drop the connection
    }
  }
}

void RpcServer::SendError(Socket fd, uint32_t callId, const std::string& text) {
  Reply reply;
  reply.ok = false;
  reply.error = text;
  const std::vector<uint8_t> frame = EncodeReply(callId, reply);
  int err = 0;
  // The reply and the end of our side travel together, so that a client that has read the reply finds the
  // connection ended and does not send its next request into it.
  if (SendAll(fd, frame.data(), frame.size(), Clock::now() + kLingerTime, stop_.WaitHandle(), err, /*more=*/true) !=
      IoStatus::Ok)
    return;
  // Closing with unread input would reset the connection and could destroy the reply before the peer reads it:
  // end our side, then discard what the peer still sends for a short while.
  sys::ShutdownSending(fd);
  const Deadline deadline = Clock::now() + kLingerTime;
  uint8_t sink[4096];
  for (size_t drained = 0; drained < kLingerBytes; drained += sizeof sink) {
    if (RecvExact(fd, sink, sizeof sink, deadline, stop_.WaitHandle(), err) != IoStatus::Ok) return;
  }
}

void RpcServer::Serve(Connection& connection) {
  const Socket fd = connection.fd.Get();
  const Socket wake = stop_.WaitHandle();
  // Bytes read and not yet served. A read may bring the start of the next request (a client may send it before
  // the reply to the first); it waits here for its turn.
  std::vector<uint8_t> inbox;
  for (;;) {
    if (inbox.empty() && WaitFor(fd, sys::kReadable, kNoDeadline, wake) != IoStatus::Ok) return;
    Deadline deadline = Clock::now() + kFrameTimeout;
    int err = 0;
    if (ReadAtLeast(fd, inbox, kHeaderSize, kSmallRequestSlack, deadline, wake, err) != IoStatus::Ok) return;
    FrameHeader h;
    std::string error;
    const uint32_t maxFrame = maxFrame_;
    if (!ParseHeader(inbox.data(), FrameKind::Request, maxFrame, h, error)) {
      SendError(fd, h.callId, MalformedRequestText(error));
      return;
    }
    const size_t frameSize = kHeaderSize + size_t{h.bodyLength};
    if (ReadAtLeast(fd, inbox, frameSize, 0, deadline, wake, err) != IoStatus::Ok) return;
    Request request;
    if (!DecodeRequestBody(inbox.data() + kHeaderSize, h.bodyLength, request, error)) {
      SendError(fd, h.callId, MalformedRequestText(error));
      return;
    }
    inbox.erase(inbox.begin(), inbox.begin() + static_cast<std::ptrdiff_t>(frameSize));
    // An idle connection keeps no large buffer.
    if (inbox.empty() && inbox.capacity() > kKeptInboxBytes) std::vector<uint8_t>().swap(inbox);
    const std::vector<uint8_t> frame = EncodeReply(h.callId, Dispatch(request));
    deadline = Clock::now() + kFrameTimeout;
    if (SendAll(fd, frame.data(), frame.size(), deadline, wake, err) != IoStatus::Ok) return;
  }
}

Reply RpcServer::Dispatch(const Request& request) {
  Procedure procedure;
  {
    std::lock_guard lock(procMutex_);
    const auto it = procedures_.find(UpperAscii(request.procedure));
    if (it != procedures_.end()) procedure = it->second;
  }
  NvReply reply;
  reply.maxBytes = maxFrame_;
  if (!procedure.proc) {
    reply.Fail("unknown procedure \"" + request.procedure + "\"");
    return std::move(reply.reply);
  }
  std::vector<NvArg> args;
  args.reserve(request.args.size());
  for (const auto& v : request.args) args.push_back(ToArg(v));
  try {
    procedure.proc(procedure.user, request.station.c_str(), args.data(), static_cast<int32_t>(args.size()), &reply);
  } catch (const std::exception& e) {
    reply.Fail(e.what());
  } catch (...) {
    reply.Fail("procedure \"" + request.procedure + "\" failed");
  }
  if (reply.overflow && reply.reply.ok)
    reply.Fail("reply larger than the frame limit of " + std::to_string(reply.maxBytes) + " bytes");
  const size_t maxText = reply.maxBytes - 1 - 4;  // status and text length
  if (reply.reply.error.size() > maxText) reply.reply.error.resize(maxText);
  return std::move(reply.reply);
}

}  // namespace norvane
