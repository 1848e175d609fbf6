// The parts of the test servers that speak to the system: BSD sockets, processes, temporary folders (Linux).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tests/servers.h"

namespace orbtest {

TempDir::TempDir() {
  std::string pattern = testing::TempDir() + "/orbelin_e2e_XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with a closing
  // zero.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  const char* made = mkdtemp(buffer.data());
  EXPECT_NE(made, nullptr);
  path_ = made ? made : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code form does not throw, which matters in a destructor; what cannot be deleted
  // stays behind.
  std::filesystem::remove_all(path_, ignored);
}

namespace {

int Listen(uint16_t port, uint16_t& bound) {
  // SOCK_CLOEXEC keeps the socket out of the program that RelayHub::Launch starts, which could
  // otherwise hold the port open.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  // Lets a fixed port be bound again while connections of an earlier server linger in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
    ADD_FAILURE() << "cannot listen: " << std::strerror(errno);
    close(fd);
    return -1;
  }
  socklen_t len = sizeof addr;
  // With port 0 the system picks a port at bind, so the real number has to be read back. On
  // failure `bound` keeps the caller's value.
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  bound = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

uint16_t ClosedPort() {
  uint16_t port = 0;
  // The system picks a free port, and closing the socket releases it. Nothing reserves it
  // afterwards, so another process could still take it.
  const int fd = Listen(0, port);
  close(fd);
  return port;
}

RawServer::RawServer(std::function<void(int fd)> serve) : serve_(std::move(serve)) {
  listener_ = Listen(0, port_);
  // Started in the constructor's body, when every member exists; lock_ and connections_ are
  // declared after acceptor_, so an initialiser would start it too early.
  acceptor_ = std::thread([this] {
    for (;;) {
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        // An interrupted wait or a client that gave up early is no reason to stop; any other
        // error, such as the listener being shut down, ends the thread.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      if (stopping_.load()) {
        close(fd);
        return;
      }
      std::lock_guard<std::mutex> g(lock_);
      fds_.push_back(fd);
      connections_.emplace_back([this, fd] { serve_(fd); });
    }
  });
}

RawServer::~RawServer() {
  stopping_.store(true);
  // On Linux close alone does not wake a thread blocked in accept; shutdown does. After the join
  // no new connection can be added.
  shutdown(listener_, SHUT_RDWR);
  close(listener_);
  acceptor_.join();
  std::lock_guard<std::mutex> g(lock_);
  // Shutdown makes blocked reads and writes return, so the serve threads can finish. The
  // descriptors are closed after the joins, so that no thread uses a number the system has given
  // out again.
  for (int fd : fds_) shutdown(fd, SHUT_RDWR);
  for (auto& t : connections_) t.join();
  for (int fd : fds_) close(fd);
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return, where SIGPIPE would end the whole test program.
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void ShutdownSending(int fd) { shutdown(fd, SHUT_WR); }

long Receive(int fd, char* buffer, size_t size) { return recv(fd, buffer, size, 0); }

bool RunningUnderWine() { return false; }

RelayHub::RelayHub(const std::string& dir, uint16_t port) { Launch(dir, port); }

void RelayHub::Launch(const std::string& dir, uint16_t port) {
#ifdef RELAYHUB_PATH
  const std::string portFile = dir + "/relayhub.port";
  // A port file from an earlier run in the same folder would otherwise be read as the new server's
  // port.
  std::remove(portFile.c_str());
  const std::string db = dir + "/relayhub.db";
  const std::string log = dir + "/relayhub.stderr";
  const std::string portText = std::to_string(port);
  pid_ = fork();
  if (pid_ == 0) {
    FILE* err = std::freopen(log.c_str(), "a", stderr);
    (void)err;
    execl(RELAYHUB_PATH, RELAYHUB_PATH, "--host", "127.0.0.1", "--port", portText.c_str(), "--port-file",
          portFile.c_str(), "--db", db.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl failed. _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
  }
  ASSERT_GT(pid_, 0);
  // A generous bound for a fresh database to be made; only a broken server reaches it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string text = ReadFile(portFile);
    // The closing newline shows that the number is complete: "543" on the way to "54321\n" is not
    // taken.
    if (!text.empty() && text.back() == '\n') {
      port_ = static_cast<uint16_t>(std::stoi(text));
      if (port_ != 0) return;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is already reaped, so Stop must not signal or wait for this number. On a timeout
      // pid_ stays set, and the destructor ends the child.
      pid_ = -1;
      FAIL() << "relayhub ended at start: " << ReadFile(log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  FAIL() << "relayhub wrote no port file: " << ReadFile(log);
#else
  (void)dir;
  (void)port;
  ADD_FAILURE() << "relayhub is not part of this build";
#endif
}

RelayHub::~RelayHub() { Stop(); }

int RelayHub::Stop() {
  // A repeated call returns -1 at once, so a test may call Stop for the status and leave the
  // destructor nothing to do.
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace orbtest
