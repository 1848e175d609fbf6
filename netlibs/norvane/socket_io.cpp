#include "netlibs/norvane/socket_io.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "netlibs/norvane/large_pages.h"
#include "platform/sys/spin_wait.h"

namespace norvane {
namespace {

int PollTimeoutMs(Deadline deadline) {
  if (deadline == kNoDeadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<int64_t>(left, 0, INT_MAX));
}

void SetNoDelay(int fd) {
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

struct AddrInfoList {
  addrinfo* head = nullptr;
  ~AddrInfoList() {
    if (head) ::freeaddrinfo(head);
  }
};

bool Resolve(const std::string& host, uint16_t port, bool passive, AddrInfoList& out, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  const std::string service = std::to_string(port);
  const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &out.head);
  if (rc != 0 || !out.head) {
    error = "cannot resolve \"" + host + "\": " + ::gai_strerror(rc);
    return false;
  }
  return true;
}

// Whether a read would not block: bytes, the end of the stream or an error are there.
bool Pending(int fd) {
  uint8_t byte;
  return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

int Fd::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void Fd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::string ErrnoText(int err) {
  char buffer[128];
  return std::string(::strerror_r(err, buffer, sizeof buffer));
}

IoStatus WaitFor(int fd, short events, Deadline deadline, int wakeFd) {
  pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
  const nfds_t count = wakeFd >= 0 ? 2 : 1;
  for (;;) {
    const int rc = ::poll(fds, count, PollTimeoutMs(deadline));
    if (rc < 0) {
      if (errno == EINTR) continue;
      return IoStatus::Failed;
    }
    if (count == 2 && fds[1].revents != 0) return IoStatus::Stopped;
    if (fds[0].revents != 0) return IoStatus::Ok;
    if (rc == 0 && Clock::now() >= deadline) return IoStatus::TimedOut;
  }
}

IoStatus SendAll(int fd, const void* data, size_t size, Deadline deadline, int wakeFd, int& err, bool more) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT | (more ? MSG_MORE : 0));
    if (n > 0) {
      p += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const IoStatus s = WaitFor(fd, POLLOUT, deadline, wakeFd);
      if (s != IoStatus::Ok) return s;
      continue;
    }
    err = n < 0 ? errno : EPIPE;
    return err == EPIPE || err == ECONNRESET ? IoStatus::Closed : IoStatus::Failed;
  }
  return IoStatus::Ok;
}

IoStatus RecvExact(int fd, void* data, size_t size, Deadline deadline, int wakeFd, int& err) {
  auto* p = static_cast<uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::recv(fd, p, size, MSG_DONTWAIT);
    if (n > 0) {
      p += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return IoStatus::Closed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      const IoStatus s = WaitFor(fd, POLLIN, deadline, wakeFd);
      if (s != IoStatus::Ok) return s;
      continue;
    }
    err = errno;
    return err == ECONNRESET ? IoStatus::Closed : IoStatus::Failed;
  }
  return IoStatus::Ok;
}

IoStatus ReadAtLeast(int fd, std::vector<uint8_t>& buffer, size_t need, size_t slack, Deadline deadline, int wakeFd,
                     int& err, std::chrono::microseconds spin, bool* spinMissed) {
  constexpr size_t kStep = 64 * 1024;
  if (spinMissed) *spinMissed = false;
  size_t have = buffer.size();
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
  while (have < need) {
    const size_t missing = need - have;
    // Large bodies come in steps that double while the peer keeps sending; small ones with the slack behind them.
    const size_t ask = missing > kStep ? std::min(missing, std::max(kStep, have)) : missing + slack;
    if (buffer.size() < have + ask) buffer.resize(have + ask);
    const ssize_t n = ::recv(fd, buffer.data() + have, ask, MSG_DONTWAIT);
    if (n > 0) {
      have += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return finish(IoStatus::Closed);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      err = errno;
      return finish(err == ECONNRESET ? IoStatus::Closed : IoStatus::Failed);
    }
    if (spinning) {
      // A near peer often answers within microseconds: look again for a while before paying for a sleep and a
      // wake-up. Once per read.
      spinning = false;
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
      if (sys::SpinUntil([fd] { return Pending(fd); }, std::min(spin, left))) continue;
      if (spinMissed && sys::MaySpin()) *spinMissed = true;
    }
    const IoStatus s = WaitFor(fd, POLLIN, deadline, wakeFd);
    if (s != IoStatus::Ok) return finish(s);
  }
  return finish(IoStatus::Ok);
}

bool LooksAlive(int fd) {
  pollfd p{fd, POLLIN, 0};
  int rc;
  do rc = ::poll(&p, 1, 0);
  while (rc < 0 && errno == EINTR);
  return rc == 0;
}

IoStatus ConnectTo(const Endpoint& endpoint, Deadline deadline, Fd& out, std::string& error) {
  AddrInfoList list;
  if (!Resolve(endpoint.host, endpoint.port, false, list, error)) return IoStatus::Failed;
  const std::string where = endpoint.host + ":" + std::to_string(endpoint.port);
  int lastErr = ECONNREFUSED;
  for (addrinfo* ai = list.head; ai; ai = ai->ai_next) {
    Fd fd(::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol));
    if (!fd.Valid()) {
      lastErr = errno;
      continue;
    }
    if (::connect(fd.Get(), ai->ai_addr, ai->ai_addrlen) != 0) {
      if (errno != EINPROGRESS) {
        lastErr = errno;
        continue;
      }
      const IoStatus s = WaitFor(fd.Get(), POLLOUT, deadline, -1);
      if (s == IoStatus::TimedOut) {
        error = "time-out while connecting to " + where;
        return s;
      }
      int soError = 0;
      socklen_t len = sizeof soError;
      if (s != IoStatus::Ok || ::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
      if (soError != 0) {
        lastErr = soError;
        continue;
      }
    }
    SetNoDelay(fd.Get());
    out = std::move(fd);
    return IoStatus::Ok;
  }
  error = "cannot connect to " + where + ": " + ErrnoText(lastErr);
  return IoStatus::Failed;
}

bool ListenOn(const std::string& host, uint16_t port, Fd& out, uint16_t& boundPort, std::string& error) {
  AddrInfoList list;
  if (!Resolve(host, port, true, list, error)) return false;
  int lastErr = 0;
  for (addrinfo* ai = list.head; ai; ai = ai->ai_next) {
    Fd fd(::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol));
    if (!fd.Valid()) {
      lastErr = errno;
      continue;
    }
    const int one = 1;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd.Get(), ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd.Get(), 128) != 0) {
      lastErr = errno;
      continue;
    }
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&bound), &len);
    boundPort = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                  : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    out = std::move(fd);
    return true;
  }
  error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + ErrnoText(lastErr);
  return false;
}

}  // namespace norvane
