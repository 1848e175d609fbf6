#include "tests/servers.h"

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
#include <fstream>
#include <sstream>

#include "platform/rtl/float80.h"

namespace orbtest {

TempDir::TempDir() {
  std::string pattern = testing::TempDir() + "/orbelin_e2e_XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  const char* made = mkdtemp(buffer.data());
  EXPECT_NE(made, nullptr);
  path_ = made ? made : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> LogLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    const size_t close = line.find("] ");
    lines.push_back(close == std::string::npos ? line : line.substr(close + 2));
  }
  return lines;
}

std::string ConfigText(const std::vector<std::pair<std::string, std::string>>& config,
                       const std::vector<std::pair<std::string, uint16_t>>& servers) {
  std::string text;
  if (!config.empty()) {
    text += "[Config]\n";
    for (const auto& [key, value] : config) text += key + "=" + value + "\n";
  }
  text += "[Norvane]\n";
  for (const auto& [name, port] : servers) text += name + "=127.0.0.1:" + std::to_string(port) + "\n";
  return text;
}

namespace {

int Listen(uint16_t port, uint16_t& bound) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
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
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  bound = ntohs(addr.sin_port);
  return fd;
}

bool ReadExactly(int fd, char* buffer, size_t n) {
  while (n > 0) {
    const ssize_t got = recv(fd, buffer, n, 0);
    if (got <= 0) return false;
    buffer += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

uint16_t ClosedPort() {
  uint16_t port = 0;
  const int fd = Listen(0, port);
  close(fd);
  return port;
}

KernelServer::KernelServer() : server_(NvServerCreate()) {}

KernelServer::~KernelServer() { NvServerDestroy(server_); }

void KernelServer::Dispatch(void* user, const char* station, const NvArg* args, int32_t count, NvReply* reply) {
  auto* entry = static_cast<Entry*>(user);
  {
    std::lock_guard<std::mutex> g(entry->server->lock_);
    ++entry->server->calls_[entry->name];
  }
  entry->proc(station ? station : "", std::vector<NvArg>(args, args + count), reply);
}

void KernelServer::On(const std::string& procName, Proc proc) {
  entries_.push_back(std::make_unique<Entry>(Entry{this, procName, std::move(proc)}));
  NvServerRegister(server_, procName.c_str(), Dispatch, entries_.back().get());
}

void KernelServer::Start(uint16_t port) {
  ASSERT_TRUE(NvServerListen(server_, "127.0.0.1", port)) << NvGetLastError();
  port_ = NvServerPort(server_);
  ASSERT_TRUE(NvServerStart(server_)) << NvGetLastError();
}

void KernelServer::Stop() { NvServerStop(server_); }

int KernelServer::Calls(const std::string& procName) {
  std::lock_guard<std::mutex> g(lock_);
  return calls_[procName];
}

std::string Describe(const std::vector<NvArg>& args) {
  std::string out;
  for (const NvArg& a : args) {
    if (!out.empty()) out += ' ';
    switch (a.tag) {
      case NV_VK_INTEGER: out += "i" + std::to_string(a.number); break;
      case NV_VK_BOOLEAN: out += "b" + std::to_string(a.number); break;
      case NV_VK_CHAR: out += "c'" + std::string(1, static_cast<char>(a.number)) + "'"; break;
      case NV_VK_EXTENDED: {
        rtl::Float80 f;
        std::memcpy(f.bytes.data(), a.extended, 10);
        std::ostringstream s;
        s << "d" << f.ToDouble();
        out += s.str();
        break;
      }
      case NV_VK_STRING: out += "s'" + std::string(a.text, static_cast<size_t>(a.textLength)) + "'"; break;
      case NV_VK_SHORT_STRING: out += "short'" + std::string(a.text, static_cast<size_t>(a.textLength)) + "'"; break;
      case NV_VK_CHAR_PTR: out += "z'" + std::string(a.text, static_cast<size_t>(a.textLength)) + "'"; break;
      case NV_VK_CURRENCY: out += "m" + std::to_string(a.number); break;
      case NV_VK_INT64: out += "l" + std::to_string(a.number); break;
      default: out += "tag" + std::to_string(a.tag); break;
    }
  }
  return out;
}

MonitorServer::MonitorServer(Proc report) {
  On("RefCanLoadCollections", [this](const std::string& station, const std::vector<NvArg>& args, NvReply* reply) {
    {
      std::lock_guard<std::mutex> g(stationsLock_);
      stations_.push_back(station);
    }
    if (Describe(args) != "s'7.1.18.10' i5") return NvReplyFail(reply, "unexpected client version");
    NvReplyAddBoolean(reply, 1);
  });
  if (!report) {
    report = [](const std::string&, const std::vector<NvArg>& args, NvReply* reply) {
      const std::string text = Describe(args);
      NvReplyAddString(reply, text.data(), static_cast<int32_t>(text.size()));
    };
  }
  On("RPCGetMonReport", std::move(report));
}

std::vector<std::string> MonitorServer::Stations() {
  std::lock_guard<std::mutex> g(stationsLock_);
  return stations_;
}

RawServer::RawServer(std::function<void(int fd)> serve) : serve_(std::move(serve)) {
  listener_ = Listen(0, port_);
  acceptor_ = std::thread([this] {
    for (;;) {
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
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
  shutdown(listener_, SHUT_RDWR);
  close(listener_);
  acceptor_.join();
  std::lock_guard<std::mutex> g(lock_);
  for (int fd : fds_) shutdown(fd, SHUT_RDWR);
  for (auto& t : connections_) t.join();
  for (int fd : fds_) close(fd);
}

std::string ReadFrame(int fd) {
  std::string header(16, '\0');
  if (!ReadExactly(fd, header.data(), header.size())) return {};
  uint32_t length;
  std::memcpy(&length, header.data() + 12, 4);
  if (header.compare(0, 4, "NVRQ") != 0 || length > (1u << 20)) return {};
  std::string body(length, '\0');
  if (!ReadExactly(fd, body.data(), body.size())) return {};
  return header + body;
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string ReplyFrame(const std::string& request, const std::string& body) {
  std::string frame = "NVRP";
  frame += std::string("\x01\x00\x00\x00", 4);  // version 1, flags 0
  frame += request.size() >= 12 ? request.substr(8, 4) : std::string(4, '\0');  // the call id
  const uint32_t length = static_cast<uint32_t>(body.size());
  frame.append(reinterpret_cast<const char*>(&length), 4);
  return frame + body;
}

RelayHub::RelayHub(const std::string& dir, uint16_t port) { Launch(dir, port); }

void RelayHub::Launch(const std::string& dir, uint16_t port) {
#ifdef RELAYHUB_PATH
  const std::string portFile = dir + "/relayhub.port";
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
    _exit(127);
  }
  ASSERT_GT(pid_, 0);
  // A generous bound for a fresh database to be made; only a broken server reaches it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string text = ReadFile(portFile);
    if (!text.empty() && text.back() == '\n') {
      port_ = static_cast<uint16_t>(std::stoi(text));
      if (port_ != 0) return;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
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
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace orbtest
