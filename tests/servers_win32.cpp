// The parts of the test servers that speak to the system, on Windows: Winsock, temporary folders. The demo central
// server is a Linux program: the Windows flavour's hosts meet it through tests/hosts/wine_host.py instead.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "tests/servers.h"

// After our headers: windows.h names some of theirs as macros.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

namespace orbtest {

TempDir::TempDir() {
  std::random_device random;
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const std::filesystem::path candidate =
        std::filesystem::path(testing::TempDir()) / ("orbelin_e2e_" + std::to_string(random()));
    std::error_code error;
    // create_directory returns false for a name that exists, so only a folder made here is taken;
    // otherwise the next random name is tried. generic_string gives forward slashes, which match
    // the "/" that File adds.
    if (std::filesystem::create_directory(candidate, error)) path_ = candidate.generic_string();
  }
  EXPECT_FALSE(path_.empty());
  if (path_.empty()) path_ = testing::TempDir();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors go into the unused code, because a throw from a destructor would end the program.
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// Winsock for the test's own sockets, once for the process.
void StartWinsock() {
  // A static local is initialised once even when threads race here. The result is kept, so after a
  // failed start each later call reports the failure again.
  static const int started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  EXPECT_EQ(started, 0);
}

int Listen(uint16_t port, uint16_t& bound) {
  // Winsock refuses socket calls until it has been started, so this comes first.
  StartWinsock();
  // SO_REUSEADDR is left unset: on Windows it could let a second socket bind a port that is in
  // use.
  const SOCKET fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
    ADD_FAILURE() << "cannot listen: Winsock error " << WSAGetLastError();
    closesocket(fd);
    return -1;
  }
  int len = sizeof addr;
  // Fills in the port the system chose when 0 was asked for; a failed bind or listen returns
  // earlier and leaves `bound` alone.
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  bound = ntohs(addr.sin_port);
  return static_cast<int>(fd);
}

}  // namespace

uint16_t ClosedPort() {
  uint16_t port = 0;
  // Binding to port 0 finds a free port; once the socket is closed the number is merely unused,
  // not reserved.
  const int fd = Listen(0, port);
  closesocket(static_cast<SOCKET>(fd));
  return port;
}

RawServer::RawServer(std::function<void(int fd)> serve) : serve_(std::move(serve)) {
  listener_ = Listen(0, port_);
  // The thread uses listener_, lock_ and connections_, so it starts only after the listener is set
  // and all members are built.
  acceptor_ = std::thread([this] {
    for (;;) {
      const SOCKET fd = accept(static_cast<SOCKET>(listener_), nullptr, nullptr);
      if (fd == INVALID_SOCKET) {
        // Closing the listener can itself show up as WSAEINTR; the retry then fails on the closed
        // socket with another error, and the thread ends.
        if (WSAGetLastError() == WSAEINTR || WSAGetLastError() == WSAECONNABORTED) continue;
        return;
      }
      if (stopping_.load()) {
        closesocket(fd);
        return;
      }
      // Socket and thread are recorded under one lock, and the socket stays listed after its serve
      // function returns, until the destructor closes it.
      std::lock_guard<std::mutex> g(lock_);
      fds_.push_back(static_cast<int>(fd));
      connections_.emplace_back([this, fd] { serve_(static_cast<int>(fd)); });
    }
  });
}

RawServer::~RawServer() {
  // Set before the listener closes, so a connection accepted at the last moment is closed and not
  // served.
  stopping_.store(true);
  closesocket(static_cast<SOCKET>(listener_));  // ends the accept that waits
  acceptor_.join();
  std::lock_guard<std::mutex> g(lock_);
  // Wakes serve threads blocked on their sockets; without it the joins could wait forever. The
  // handles are closed only once no thread uses them.
  for (int fd : fds_) shutdown(static_cast<SOCKET>(fd), SD_BOTH);
  for (auto& t : connections_) t.join();
  for (int fd : fds_) closesocket(static_cast<SOCKET>(fd));
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const int n = send(static_cast<SOCKET>(fd), bytes.data() + done, static_cast<int>(bytes.size() - done), 0);
    // An error ends the write silently, so the caller cannot tell how much was sent. Windows has
    // no SIGPIPE, so send needs no flag against it.
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void ShutdownSending(int fd) { shutdown(static_cast<SOCKET>(fd), SD_SEND); }

long Receive(int fd, char* buffer, size_t size) {
  // A failed recv gives SOCKET_ERROR, which is -1 and so fits the negative result the callers test
  // for.
  return recv(static_cast<SOCKET>(fd), buffer, static_cast<int>(size), 0);
}

// Wine's ntdll exports wine_get_version; Windows' does not.
bool RunningUnderWine() {
  // GetModuleHandleW adds no reference to the module, so there is nothing to release.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

RelayHub::RelayHub(const std::string& dir, uint16_t port) { Launch(dir, port); }

// Creating a RelayHub here fails the test at once, and Port() stays 0.
void RelayHub::Launch(const std::string&, uint16_t) { ADD_FAILURE() << "relayhub is not part of this build"; }

RelayHub::~RelayHub() { Stop(); }

// No process is ever started here, so the answer is the one for a server that did not end
// normally.
int RelayHub::Stop() { return -1; }

}  // namespace orbtest
