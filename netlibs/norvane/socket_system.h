// The kernel's calls into the operating system's sockets, the same on both systems (BSD sockets on Linux, Winsock
// on Windows: socket_system_posix.cpp, socket_system_win32.cpp). Sockets are non-blocking and not inherited by
// child processes; sending never raises a signal. Errors are the system's codes (errno, WSAGetLastError), sorted
// by ErrorKind for the callers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct sockaddr;

namespace norvane::sys {

using Socket = intptr_t;
inline constexpr Socket kNoSocket = -1;

enum class ErrorKind { Interrupted, WouldBlock, InProgress, Reset, OutOfResources, Other };
ErrorKind Kind(int error);
int LastError();
std::string ErrorText(int error);
// The code a refused connection gives.
int RefusedError();

// What WaitAny waits for and found.
inline constexpr short kReadable = 1;
inline constexpr short kWritable = 2;
inline constexpr short kHangUp = 4;  // also set for an error on the socket
struct WaitEntry {
  Socket socket;
  short events;
  short found;
};
// Waits until one entry is ready or `timeoutMs` (-1: no limit) passed; the number ready, 0 at the time-out, -1 on
// an error (LastError).
int WaitAny(WaitEntry* entries, size_t count, int timeoutMs);

// One address a name resolved to, with what a socket for it needs.
struct Address {
  int family = 0, type = 0, protocol = 0;
  size_t length = 0;
  alignas(8) unsigned char bytes[128] = {};
  const sockaddr* Sockaddr() const { return reinterpret_cast<const sockaddr*>(bytes); }
};
struct AddressList {
  std::vector<Address> addresses;
};
// Stream addresses of a host (numeric or a name) and port; `passive` for listening. False with a reason.
bool Resolve(const std::string& host, uint16_t port, bool passive, AddressList& out, std::string& error);


// Makes the socket layer usable (once per process on Windows; nothing on Linux). False with a reason when it is not.
bool Start(std::string& error);

Socket Open(int family, int type, int protocol);
void Close(Socket socket);
void SetNoDelay(Socket socket);
void SetReuseAddress(Socket socket);
// Bytes moved, 0 when the peer closed (Receive), -1 on an error (LastError). `more`: the bytes may wait for what is
// sent next, where the system can.
long Send(Socket socket, const void* data, size_t size, bool more);
long Receive(Socket socket, void* data, size_t size);
// Whether a Receive would not block: bytes, the end of the stream or an error are there. One system call.
bool ReceiveReady(Socket socket);
// 0 or an error code; a non-blocking connect that has begun gives an error of kind InProgress.
int Connect(Socket socket, const sockaddr* address, size_t length);
// The error of a finished non-blocking connect (0: connected).
int PendingError(Socket socket);
bool BindAndListen(Socket socket, const sockaddr* address, size_t length, int backlog);
uint16_t LocalPort(Socket socket);
Socket Accept(Socket listener);
void ShutdownSending(Socket socket);

// A signal a thread raises once to end every wait that includes its socket (an eventfd on Linux, a loopback socket
// pair on Windows).
class StopSignal {
 public:
  StopSignal() = default;
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  bool Make(std::string& error);
  void Raise();
  void Reset();
  Socket WaitHandle() const { return wait_; }

 private:
  Socket wait_ = kNoSocket;   // readable once raised
  Socket raise_ = kNoSocket;  // the other end, where the system needs two
};

}  // namespace norvane::sys
