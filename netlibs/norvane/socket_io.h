// Non-blocking TCP helpers bounded by one deadline. Every wait may also be cut short by a wake descriptor (an
// eventfd the server makes readable when it stops); -1 means none.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "netlibs/norvane/settings.h"

namespace norvane {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;
inline constexpr Deadline kNoDeadline = Deadline::max();

enum class IoStatus { Ok, TimedOut, Closed, Failed, Stopped };

// Owns one file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release();
  void Reset();

 private:
  int fd_ = -1;
};

std::string ErrnoText(int err);

// Waits for `events` (POLLIN / POLLOUT) on fd. Ok when ready (also on hang-up or error, which the next I/O reports).
IoStatus WaitFor(int fd, short events, Deadline deadline, int wakeFd);

// Sends all bytes (MSG_NOSIGNAL). `err` receives errno on Failed. With `more`, the bytes may wait for what the
// caller sends next (MSG_MORE): a shutdown right after then goes out in the same segment as them.
IoStatus SendAll(int fd, const void* data, size_t size, Deadline deadline, int wakeFd, int& err, bool more = false);

// Receives exactly `size` bytes; Closed when the peer ends the stream first.
IoStatus RecvExact(int fd, void* data, size_t size, Deadline deadline, int wakeFd, int& err);

// Reads into `buffer` (appending) until it holds at least `need` bytes. Each read asks for up to `slack` bytes
// beyond what is still missing, so that a small frame (or a header and its body) comes in one system call; the
// caller keeps whatever arrived past `need`. A large `need` takes its address space at once, so that the buffer is
// never moved while it fills, but memory only as bytes arrive: its pages are touched step by step. When nothing is there yet, it first looks again for up to `spin` (only on hosts with two or more
// processors) before sleeping in poll; `spinMissed`, when given, tells whether it spun and then had to sleep.
IoStatus ReadAtLeast(int fd, std::vector<uint8_t>& buffer, size_t need, size_t slack, Deadline deadline, int wakeFd,
                     int& err, std::chrono::microseconds spin = std::chrono::microseconds(0),
                     bool* spinMissed = nullptr);

// True when a kept connection has nothing pending and no hang-up: the peer cannot have closed it yet.
bool LooksAlive(int fd);

// Connects to the endpoint by the deadline, trying each resolved address. A refused connection fails at once.
// Numeric hosts resolve at once; looking up a host name is the system resolver's matter and not bounded here.
IoStatus ConnectTo(const Endpoint& endpoint, Deadline deadline, Fd& out, std::string& error);

// Binds and listens (SO_REUSEADDR, backlog 128); reports the bound port.
bool ListenOn(const std::string& host, uint16_t port, Fd& out, uint16_t& boundPort, std::string& error);

}  // namespace norvane
