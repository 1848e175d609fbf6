/*
 * Carries out the socket layer with Linux calls, keeping descriptors in the wider Socket type and
 * narrowing them to int at each call. Most failures come back as -1, kNoSocket or false with the
 * code left in errno, so LastError must be read before another call can change it; Connect and
 * PendingError return the code itself. Kind then sorts codes into the few cases callers act on.
 * StopSignal wraps one eventfd that can sit in a WaitAny next to a connection.
 */
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "netlibs/norvane/socket_system.h"

namespace norvane::sys {

ErrorKind Kind(int error) {
  switch (error) {
    case EINTR: return ErrorKind::Interrupted;
    // Where both names have the same value, as on Linux, a second case label would not compile,
    // hence the guard.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return ErrorKind::WouldBlock;
    case EINPROGRESS: return ErrorKind::InProgress;
    case ECONNRESET:
    case EPIPE: return ErrorKind::Reset;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM: return ErrorKind::OutOfResources;
    default: return ErrorKind::Other;
  }
}

int LastError() { return errno; }

std::string ErrorText(int error) {
  char buffer[128];
  // The GNU strerror_r returns the text, which need not lie in buffer, so its result is used and
  // not the buffer.
  return std::string(::strerror_r(error, buffer, sizeof buffer));
}

int RefusedError() { return ECONNREFUSED; }

// Appends to out without clearing it, in the resolver's order, which is the order callers try.
bool Resolve(const std::string& host, uint16_t port, bool passive, AddressList& out, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  const std::string service = std::to_string(port);
  addrinfo* head = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &head);
  if (rc != 0 || !head) {
    // getaddrinfo has its own error codes, so the text comes from gai_strerror and not ErrorText.
    error = "cannot resolve \"" + host + "\": " + ::gai_strerror(rc);
    if (head) ::freeaddrinfo(head);
    return false;
  }
  for (addrinfo* ai = head; ai; ai = ai->ai_next) {
    Address a;
    // An address too long for the fixed array is skipped, so the list can be empty although the
    // result is true.
    if (static_cast<size_t>(ai->ai_addrlen) > sizeof a.bytes) continue;
    a.family = ai->ai_family;
    a.type = ai->ai_socktype;
    a.protocol = ai->ai_protocol;
    a.length = static_cast<size_t>(ai->ai_addrlen);
    std::memcpy(a.bytes, ai->ai_addr, a.length);
    out.addresses.push_back(a);
  }
  ::freeaddrinfo(head);
  return true;
}

int WaitAny(WaitEntry* entries, size_t count, int timeoutMs) {
  pollfd fds[4];
  if (count > 4) return -1;
  for (size_t i = 0; i < count; ++i)
    fds[i] = {static_cast<int>(entries[i].socket),
              static_cast<short>(((entries[i].events & kReadable) ? POLLIN : 0) | ((entries[i].events & kWritable) ? POLLOUT : 0)),
              0};
  const int rc = ::poll(fds, static_cast<nfds_t>(count), timeoutMs);
  for (size_t i = 0; i < count; ++i) {
    // After a time-out or an error the entries are still written, with found 0, so no result of an
    // earlier wait is left in them. A peer's hang-up with bytes unread can give POLLIN and
    // POLLHUP, so found is 1 | 4 = 5.
    const short r = rc > 0 ? fds[i].revents : 0;
    entries[i].found = static_cast<short>(((r & POLLIN) ? kReadable : 0) | ((r & POLLOUT) ? kWritable : 0) |
                                          ((r & (POLLHUP | POLLERR | POLLNVAL)) ? kHangUp : 0));
  }
  return rc;
}

bool Start(std::string&) { return true; }

Socket Open(int family, int type, int protocol) {
  // Setting both flags in the call itself leaves no gap in which another thread's fork and exec
  // could inherit the descriptor.
  const int fd = ::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
  return fd < 0 ? kNoSocket : fd;
}

void Close(Socket socket) {
  if (socket != kNoSocket) ::close(static_cast<int>(socket));
}

void SetNoDelay(Socket socket) {
  const int one = 1;
  ::setsockopt(static_cast<int>(socket), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void SetReuseAddress(Socket socket) {
  const int one = 1;
  ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
}

long Send(Socket socket, const void* data, size_t size, bool more) {
  // With MSG_NOSIGNAL a closed connection gives EPIPE, which Kind sorts as Reset, instead of a
  // SIGPIPE that would end the process by default.
  return ::send(static_cast<int>(socket), data, size, MSG_NOSIGNAL | MSG_DONTWAIT | (more ? MSG_MORE : 0));
}

long Receive(Socket socket, void* data, size_t size) { return ::recv(static_cast<int>(socket), data, size, MSG_DONTWAIT); }

bool ReceiveReady(Socket socket) {
  uint8_t byte;
  // The peek leaves the byte in place for the real Receive. A result of 0, the end of the stream,
  // counts as ready too.
  return ::recv(static_cast<int>(socket), &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

int Connect(Socket socket, const sockaddr* address, size_t length) {
  return ::connect(static_cast<int>(socket), address, static_cast<socklen_t>(length)) == 0 ? 0 : errno;
}

int PendingError(Socket socket) {
  int soError = 0;
  socklen_t len = sizeof soError;
  // Reading SO_ERROR also clears it, so a second call would not give the same error again.
  if (::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_ERROR, &soError, &len) != 0) return errno;
  return soError;
}

bool BindAndListen(Socket socket, const sockaddr* address, size_t length, int backlog) {
  return ::bind(static_cast<int>(socket), address, static_cast<socklen_t>(length)) == 0 &&
         ::listen(static_cast<int>(socket), backlog) == 0;
}

uint16_t LocalPort(Socket socket) {
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  ::getsockname(static_cast<int>(socket), reinterpret_cast<sockaddr*>(&bound), &len);
  // The port sits in a different structure for each family and in network byte order. If
  // getsockname fails, the zeroed storage gives 0.
  return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

Socket Accept(Socket listener) {
  // On Linux an accepted socket does not take these flags from its listener, so they are asked for
  // again.
  const int fd = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  return fd < 0 ? kNoSocket : fd;
}

void ShutdownSending(Socket socket) { ::shutdown(static_cast<int>(socket), SHUT_WR); }

StopSignal::~StopSignal() { Reset(); }

bool StopSignal::Make(std::string& error) {
  // Making the signal anew closes the earlier eventfd first, so it does not leak.
  Reset();
  const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) {
    error = "cannot make the stop signal: " + ErrorText(errno);
    return false;
  }
  wait_ = raise_ = fd;  // one eventfd: written to raise, readable once raised
  return true;
}

void StopSignal::Raise() {
  // An eventfd takes writes of 8 bytes, hence the uint64_t. Nothing here reads the counter back,
  // so it stays readable and wakes later waits as well.
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(static_cast<int>(raise_), &one, sizeof one);
}

void StopSignal::Reset() {
  // Both fields hold the same descriptor, so it is closed once; a second close could hit a
  // descriptor another thread has just been given.
  Close(wait_);
  wait_ = raise_ = kNoSocket;
}

}  // namespace norvane::sys
