// Non-blocking TCP helpers bounded by one deadline, over the system's sockets (socket_system.h). Every wait may
// also be cut short by a wake socket (the server's stop signal, readable once it stops); -1 means none.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "netlibs/norvane/settings.h"
#include "netlibs/norvane/socket_system.h"

namespace norvane {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;
inline constexpr Deadline kNoDeadline = Deadline::max();

enum class IoStatus { Ok, TimedOut, Closed, Failed, Stopped };

using sys::Socket;

// Owns one socket.
class Fd {
 public:
  Fd() = default;
  explicit Fd(Socket fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }

  Socket Get() const { return fd_; }
  bool Valid() const { return fd_ != sys::kNoSocket; }
  Socket Release();
  void Reset();

 private:
  Socket fd_ = sys::kNoSocket;
};

// The system's text for a socket error.
std::string ErrnoText(int err);

// Waits for `events` (sys::kReadable / sys::kWritable) on fd. Ok when ready (also on hang-up or error, which the
// next I/O reports).
IoStatus WaitFor(Socket fd, short events, Deadline deadline, Socket wakeFd);

// Sends all bytes, never raising a signal. `err` receives the system's error on Failed. With `more`, the bytes may
// wait for what the caller sends next (MSG_MORE on Linux): a shutdown right after then goes out in the same segment.
IoStatus SendAll(Socket fd, const void* data, size_t size, Deadline deadline, Socket wakeFd, int& err, bool more = false);

// Receives exactly `size` bytes; Closed when the peer ends the stream first.
IoStatus RecvExact(Socket fd, void* data, size_t size, Deadline deadline, Socket wakeFd, int& err);

// Reads into `buffer` (appending) until it holds at least `need` bytes. Each read asks for up to `slack` bytes
// beyond what is still missing, so that a small frame (or a header and its body) comes in one system call; the
// caller keeps whatever arrived past `need`. A large `need` takes its address space at once, so that the buffer is
// never moved while it fills, but memory only as bytes arrive: its pages are touched step by step. When nothing is
// there yet, it first looks again for up to `spin` (only on hosts with two or more processors) before sleeping in
// the wait; `spinMissed`, when given, tells whether it spun and then had to sleep.
IoStatus ReadAtLeast(Socket fd, std::vector<uint8_t>& buffer, size_t need, size_t slack, Deadline deadline, Socket wakeFd,
                     int& err, std::chrono::microseconds spin = std::chrono::microseconds(0),
                     bool* spinMissed = nullptr);

// True when a kept connection has nothing pending and no hang-up: the peer cannot have closed it yet.
bool LooksAlive(Socket fd);

// Connects to the endpoint by the deadline, trying each resolved address. A refused connection fails at once.
// Numeric hosts resolve at once; looking up a host name is the system resolver's matter and not bounded here.
IoStatus ConnectTo(const Endpoint& endpoint, Deadline deadline, Fd& out, std::string& error);

// Binds and listens (SO_REUSEADDR; SO_EXCLUSIVEADDRUSE on Windows; backlog 128); reports the bound port.
bool ListenOn(const std::string& host, uint16_t port, Fd& out, uint16_t& boundPort, std::string& error);

}  // namespace norvane
