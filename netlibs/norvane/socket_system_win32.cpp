#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstring>

#include "netlibs/norvane/socket_system.h"

namespace norvane::sys {
namespace {

SOCKET Native(Socket socket) { return static_cast<SOCKET>(socket); }
Socket Ours(SOCKET socket) { return socket == INVALID_SOCKET ? kNoSocket : static_cast<Socket>(socket); }

// Sockets handed to child processes would keep connections open after we close them.
void NotInherited(SOCKET socket) { SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0); }

bool NonBlocking(SOCKET socket) {
  u_long one = 1;
  return ioctlsocket(socket, FIONBIO, &one) == 0;
}

// A socket the system just made, non-blocking and not inherited; kNoSocket (and closed) when it cannot be made so.
Socket Adopted(SOCKET s) {
  if (s == INVALID_SOCKET) return kNoSocket;
  if (!NonBlocking(s)) {
    closesocket(s);
    return kNoSocket;
  }
  NotInherited(s);
  return Ours(s);
}

}  // namespace

ErrorKind Kind(int error) {
  switch (error) {
    case WSAEINTR: return ErrorKind::Interrupted;
    case WSAEWOULDBLOCK: return ErrorKind::WouldBlock;
    case WSAEINPROGRESS: return ErrorKind::InProgress;
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAESHUTDOWN: return ErrorKind::Reset;
    case WSAEMFILE:
    case WSAENOBUFS: return ErrorKind::OutOfResources;
    default: return ErrorKind::Other;
  }
}

int LastError() { return WSAGetLastError(); }

std::string ErrorText(int error) {
  char buffer[256];
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                 static_cast<DWORD>(error), 0, buffer, sizeof buffer, nullptr);
  std::string text(buffer, n);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return text.empty() ? "socket error " + std::to_string(error) : text;
}

int RefusedError() { return WSAECONNREFUSED; }

bool Resolve(const std::string& host, uint16_t port, bool passive, AddressList& out, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  const std::string service = std::to_string(port);
  addrinfo* head = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &head);
  if (rc != 0 || !head) {
    error = "cannot resolve \"" + host + "\": " + ErrorText(rc);
    if (head) ::freeaddrinfo(head);
    return false;
  }
  for (addrinfo* ai = head; ai; ai = ai->ai_next) {
    Address a;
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

// Entries without a socket are left out, as poll leaves out negative descriptors; with none left it only sleeps.
int WaitAny(WaitEntry* entries, size_t count, int timeoutMs) {
  WSAPOLLFD fds[4];
  size_t used[4];
  if (count > 4) return -1;
  ULONG n = 0;
  for (size_t i = 0; i < count; ++i) {
    entries[i].found = 0;
    if (entries[i].socket == kNoSocket) continue;
    fds[n] = {Native(entries[i].socket),
              static_cast<short>(((entries[i].events & kReadable) ? POLLRDNORM : 0) |
                                 ((entries[i].events & kWritable) ? POLLWRNORM : 0)),
              0};
    used[n++] = i;
  }
  if (n == 0) {
    Sleep(timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
    return 0;
  }
  const int rc = WSAPoll(fds, n, timeoutMs);
  for (ULONG k = 0; k < n; ++k) {
    WaitEntry& entry = entries[used[k]];
    const short r = rc > 0 ? fds[k].revents : 0;
    entry.found = static_cast<short>(((r & (POLLRDNORM | POLLRDBAND)) ? kReadable : 0) |
                                     ((r & POLLWRNORM) ? kWritable : 0) |
                                     ((r & (POLLHUP | POLLERR | POLLNVAL)) ? kHangUp : 0));
  }
  return rc == SOCKET_ERROR ? -1 : rc;
}

// WSAStartup once for the process's life: WSACleanup would pull the sockets from under a host that uses Winsock
// itself, and must not run in the unload hook.
bool Start(std::string& error) {
  static int result = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (result == 0) return true;
  error = "cannot start Winsock: " + ErrorText(result);
  return false;
}

Socket Open(int family, int type, int protocol) {
  return Adopted(::socket(family, type, protocol));
}

void Close(Socket socket) {
  if (socket != kNoSocket) closesocket(Native(socket));
}

void SetNoDelay(Socket socket) {
  const BOOL one = TRUE;
  setsockopt(Native(socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
}

// SO_EXCLUSIVEADDRUSE is the safe form on Windows: SO_REUSEADDR there lets another socket take the port over.
void SetReuseAddress(Socket socket) {
  const BOOL one = TRUE;
  setsockopt(Native(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
}

long Send(Socket socket, const void* data, size_t size, bool) {
  const int n = ::send(Native(socket), static_cast<const char*>(data), static_cast<int>(size > INT32_MAX ? INT32_MAX : size), 0);
  return n == SOCKET_ERROR ? -1 : n;
}

long Receive(Socket socket, void* data, size_t size) {
  const int n = ::recv(Native(socket), static_cast<char*>(data), static_cast<int>(size > INT32_MAX ? INT32_MAX : size), 0);
  return n == SOCKET_ERROR ? -1 : n;
}

// The socket is non-blocking: a peek with nothing there fails with WSAEWOULDBLOCK.
bool ReceiveReady(Socket socket) {
  char byte;
  return ::recv(Native(socket), &byte, 1, MSG_PEEK) != SOCKET_ERROR || WSAGetLastError() != WSAEWOULDBLOCK;
}

// A non-blocking connect under way answers WSAEWOULDBLOCK on Windows: it is the same as EINPROGRESS.
int Connect(Socket socket, const sockaddr* address, size_t length) {
  if (::connect(Native(socket), address, static_cast<int>(length)) == 0) return 0;
  const int error = WSAGetLastError();
  return error == WSAEWOULDBLOCK ? WSAEINPROGRESS : error;
}

int PendingError(Socket socket) {
  int soError = 0;
  int len = sizeof soError;
  if (getsockopt(Native(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len) != 0)
    return WSAGetLastError();
  return soError;
}

bool BindAndListen(Socket socket, const sockaddr* address, size_t length, int backlog) {
  return ::bind(Native(socket), address, static_cast<int>(length)) == 0 && ::listen(Native(socket), backlog) == 0;
}

uint16_t LocalPort(Socket socket) {
  sockaddr_storage bound{};
  int len = sizeof bound;
  getsockname(Native(socket), reinterpret_cast<sockaddr*>(&bound), &len);
  return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

Socket Accept(Socket listener) {
  // An accepted socket takes its listener's blocking mode on Windows; set it anyway, as on Linux.
  return Adopted(::accept(Native(listener), nullptr, nullptr));
}

void ShutdownSending(Socket socket) { shutdown(Native(socket), SD_SEND); }

StopSignal::~StopSignal() { Reset(); }

// A connected pair of loopback sockets: the waiting end becomes readable when a byte is sent from the other.
bool StopSignal::Make(std::string& error) {
  Reset();
  if (!Start(error)) return false;
  SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof address;
  SOCKET raising = INVALID_SOCKET, waiting = INVALID_SOCKET;
  if (listener != INVALID_SOCKET && ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::listen(listener, 1) == 0 && getsockname(listener, reinterpret_cast<sockaddr*>(&address), &len) == 0) {
    raising = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (raising != INVALID_SOCKET && ::connect(raising, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
      waiting = ::accept(listener, nullptr, nullptr);
  }
  const int failure = WSAGetLastError();
  if (listener != INVALID_SOCKET) closesocket(listener);
  if (waiting == INVALID_SOCKET || !NonBlocking(waiting)) {
    if (raising != INVALID_SOCKET) closesocket(raising);
    if (waiting != INVALID_SOCKET) closesocket(waiting);
    error = "cannot make the stop signal: " + ErrorText(failure);
    return false;
  }
  NotInherited(raising);
  NotInherited(waiting);
  wait_ = Ours(waiting);
  raise_ = Ours(raising);
  return true;
}

void StopSignal::Raise() {
  const char one = 1;
  ::send(Native(raise_), &one, 1, 0);
}

void StopSignal::Reset() {
  Close(wait_);
  Close(raise_);
  wait_ = raise_ = kNoSocket;
}

}  // namespace norvane::sys
