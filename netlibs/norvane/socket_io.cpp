/*
 * Moves bytes over non-blocking sockets until a whole request is met, turning the raw results of
 * the system layer into an IoStatus. Sending and receiving share one pattern: try the system call
 * first, and only when it would block go to WaitFor, which sleeps until the socket is ready, the
 * deadline passes or the wake socket fires. The deadline is a fixed point in time, so retries and
 * partial transfers do not extend it. Connecting and listening try the resolved addresses in order
 * and hand the first socket that works to the caller's Fd.
 */
#include "netlibs/norvane/socket_io.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "netlibs/norvane/large_pages.h"
#include "platform/sys/spin_wait.h"

namespace norvane {
namespace {

// Rounds up: 300 microseconds left become 1 ms, where rounding down would give 0 and make WaitFor
// spin through the last fraction. A passed deadline gives 0, which only looks without sleeping.
int PollTimeoutMs(Deadline deadline) {
  if (deadline == kNoDeadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<int64_t>(left, 0, INT_MAX));
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
  // Without this test a self-move would close the socket and keep nothing.
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

Socket Fd::Release() {
  const Socket fd = fd_;
  fd_ = sys::kNoSocket;
  return fd;
}

void Fd::Reset() {
  sys::Close(fd_);
  // Clearing the field makes a second Reset, such as the destructor's, harmless: Close ignores
  // kNoSocket.
  fd_ = sys::kNoSocket;
}

std::string ErrnoText(int err) { return sys::ErrorText(err); }

IoStatus WaitFor(Socket fd, short events, Deadline deadline, Socket wakeFd) {
  sys::WaitEntry entries[2] = {{fd, events, 0}, {wakeFd, sys::kReadable, 0}};
  const size_t count = wakeFd != sys::kNoSocket ? 2 : 1;
  for (;;) {
    const int rc = sys::WaitAny(entries, count, PollTimeoutMs(deadline));
    if (rc < 0) {
      if (sys::Kind(sys::LastError()) == sys::ErrorKind::Interrupted) continue;
      return IoStatus::Failed;
    }
    // The wake socket is tested first, so a stop wins even when fd became ready in the same wait.
    if (count == 2 && entries[1].found != 0) return IoStatus::Stopped;
    if (entries[0].found != 0) return IoStatus::Ok;
    // The clock decides, not the 0 alone: a timeout cut to INT_MAX can end before the deadline,
    // and then the loop waits again.
    if (rc == 0 && Clock::now() >= deadline) return IoStatus::TimedOut;
  }
}

// The count of bytes already taken is not reported, so after any status but Ok the caller cannot
// tell where in the data the sending stopped.
IoStatus SendAll(Socket fd, const void* data, size_t size, Deadline deadline, Socket wakeFd, int& err, bool more) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const long n = sys::Send(fd, p, size, more);
    // A partial send is normal here: if 30 of 100 bytes are taken, p moves on by 30 and the loop
    // offers the other 70.
    if (n > 0) {
      p += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return IoStatus::Closed;
    err = sys::LastError();
    const sys::ErrorKind kind = sys::Kind(err);
    if (kind == sys::ErrorKind::Interrupted) continue;
    if (kind == sys::ErrorKind::WouldBlock) {
      const IoStatus s = WaitFor(fd, sys::kWritable, deadline, wakeFd);
      if (s != IoStatus::Ok) return s;
      continue;
    }
    return kind == sys::ErrorKind::Reset ? IoStatus::Closed : IoStatus::Failed;
  }
  return IoStatus::Ok;
}

IoStatus RecvExact(Socket fd, void* data, size_t size, Deadline deadline, Socket wakeFd, int& err) {
  auto* p = static_cast<uint8_t*>(data);
  while (size > 0) {
    const long n = sys::Receive(fd, p, size);
    if (n > 0) {
      p += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    // The loop runs only with size above 0, so 0 here means the end of the stream and not an empty
    // request.
    if (n == 0) return IoStatus::Closed;
    const int error = sys::LastError();
    const sys::ErrorKind kind = sys::Kind(error);
    if (kind == sys::ErrorKind::Interrupted) continue;
    if (kind == sys::ErrorKind::WouldBlock) {
      const IoStatus s = WaitFor(fd, sys::kReadable, deadline, wakeFd);
      if (s != IoStatus::Ok) return s;
      continue;
    }
    err = error;
    return kind == sys::ErrorKind::Reset ? IoStatus::Closed : IoStatus::Failed;
  }
  return IoStatus::Ok;
}

IoStatus ReadAtLeast(Socket fd, std::vector<uint8_t>& buffer, size_t need, size_t slack, Deadline deadline, Socket wakeFd,
                     int& err, std::chrono::microseconds spin, bool* spinMissed) {
  constexpr size_t kStep = 64 * 1024;
  if (spinMissed) *spinMissed = false;
  // Bytes left in the buffer by an earlier read count towards need; when they suffice, no system
  // call is made.
  size_t have = buffer.size();
  // Every exit goes through here: the buffer was enlarged ahead of the bytes, and this cuts it
  // back to what really arrived, on failures too.
  const auto finish = [&](IoStatus status) {
    buffer.resize(have);
    return status;
  };
  bool spinning = spin.count() > 0;
  // A large body gets its whole length at once, as address space: its pages are touched only as its bytes arrive
  // (in the steps below), and the buffer is not moved and copied while it grows.
  if (need - std::min(need, have) > kStep && buffer.capacity() < need) {
    buffer.reserve(need);
    AdviseLargePages(buffer.data(), buffer.capacity());
  }
  // With an empty buffer, a need of 1 MiB and every read filled, the steps are 64, 64, 128, 256
  // and 512 KiB. Slack is added only once 64 KiB or less is missing.
  while (have < need) {
    const size_t missing = need - have;
    // Large bodies come in steps that double while the peer keeps sending; small ones with the slack behind them.
    const size_t ask = missing > kStep ? std::min(missing, std::max(kStep, have)) : missing + slack;
    // A short read leaves room from the step before, so the buffer grows only when that room is
    // too small.
    if (buffer.size() < have + ask) buffer.resize(have + ask);
    const long n = sys::Receive(fd, buffer.data() + have, ask);
    if (n > 0) {
      have += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return finish(IoStatus::Closed);
    const int error = sys::LastError();
    const sys::ErrorKind kind = sys::Kind(error);
    if (kind == sys::ErrorKind::Interrupted) continue;
    if (kind != sys::ErrorKind::WouldBlock) {
      err = error;
      return finish(kind == sys::ErrorKind::Reset ? IoStatus::Closed : IoStatus::Failed);
    }
    if (spinning) {
      // A near peer often answers within microseconds: look again for a while before paying for a sleep and a
      // wake-up. Once per read.
      spinning = false;
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
      // The leading :: picks the global sys namespace of spin_wait.h; plain sys means norvane::sys
      // here. The spin is capped by the time left, so it cannot outlast the deadline.
      if (::sys::SpinUntil([fd] { return sys::ReceiveReady(fd); }, std::min(spin, left))) continue;
      if (spinMissed && ::sys::MaySpin()) *spinMissed = true;
    }
    const IoStatus s = WaitFor(fd, sys::kReadable, deadline, wakeFd);
    if (s != IoStatus::Ok) return finish(s);
  }
  return finish(IoStatus::Ok);
}

bool LooksAlive(Socket fd) {
  sys::WaitEntry entry{fd, sys::kReadable, 0};
  int rc;
  // A timeout of 0 only looks. Unread bytes count against the connection as much as a hang-up
  // does, since either makes rc 1.
  do rc = sys::WaitAny(&entry, 1, 0);
  while (rc < 0 && sys::Kind(sys::LastError()) == sys::ErrorKind::Interrupted);
  return rc == 0;
}

IoStatus ConnectTo(const Endpoint& endpoint, Deadline deadline, Fd& out, std::string& error) {
  if (!sys::Start(error)) return IoStatus::Failed;
  sys::AddressList list;
  if (!sys::Resolve(endpoint.host, endpoint.port, false, list, error)) return IoStatus::Failed;
  const std::string where = endpoint.host + ":" + std::to_string(endpoint.port);
  // Stands as the reason if the list holds no address to try.
  int lastErr = sys::RefusedError();
  for (const sys::Address& a : list.addresses) {
    Fd fd(sys::Open(a.family, a.type, a.protocol));
    if (!fd.Valid()) {
      lastErr = sys::LastError();
      continue;
    }
    if (const int rc = sys::Connect(fd.Get(), a.Sockaddr(), a.length); rc != 0) {
      // Moving on to the next address destroys fd, which closes the failed socket.
      if (sys::Kind(rc) != sys::ErrorKind::InProgress) {
        lastErr = rc;
        continue;
      }
      const IoStatus s = WaitFor(fd.Get(), sys::kWritable, deadline, -1);
      // The addresses share one deadline, so after a time-out there is no time left for the next
      // one.
      if (s == IoStatus::TimedOut) {
        error = "time-out while connecting to " + where;
        return s;
      }
      // A socket becomes writable when its connect fails as well as when it succeeds; only the
      // pending error tells the two apart.
      const int soError = s == IoStatus::Ok ? sys::PendingError(fd.Get()) : sys::LastError();
      if (soError != 0) {
        lastErr = soError;
        continue;
      }
    }
    sys::SetNoDelay(fd.Get());
    out = std::move(fd);
    return IoStatus::Ok;
  }
  error = "cannot connect to " + where + ": " + ErrnoText(lastErr);
  return IoStatus::Failed;
}

bool ListenOn(const std::string& host, uint16_t port, Fd& out, uint16_t& boundPort, std::string& error) {
  if (!sys::Start(error)) return false;
  sys::AddressList list;
  if (!sys::Resolve(host, port, true, list, error)) return false;
  int lastErr = 0;
  for (const sys::Address& a : list.addresses) {
    Fd fd(sys::Open(a.family, a.type, a.protocol));
    if (!fd.Valid()) {
      lastErr = sys::LastError();
      continue;
    }
    // Must come before the bind, which is where the option takes effect.
    sys::SetReuseAddress(fd.Get());
    if (!sys::BindAndListen(fd.Get(), a.Sockaddr(), a.length, 128)) {
      lastErr = sys::LastError();
      continue;
    }
    // Asked from the socket because port 0 lets the system choose one. Only the first address that
    // binds is used.
    boundPort = sys::LocalPort(fd.Get());
    out = std::move(fd);
    return true;
  }
  error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + ErrnoText(lastErr);
  return false;
}

}  // namespace norvane
