#include "netlibs/norvane/test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

namespace nvtest {
namespace {

int gObjectModule;
int gPlainModule;
std::atomic<int> gLiveObjects{0};

std::string ReadAll(ITransportStream* t) {
  const int32_t size = t->lpVtbl->Seek(t, 0, 2);
  t->lpVtbl->Seek(t, 0, 0);
  std::string bytes(static_cast<size_t>(size), '\0');
  if (t->lpVtbl->Read(t, bytes.data(), size) != size) throw std::runtime_error("short read");
  return bytes;
}

int32_t ReadObject(void* object, ITransportStream* struc, ITransportStream* data, void** result) {
  if (object) return 1;
  TestObject read{ReadAll(struc), ReadAll(data)};
  if (read.struc == kRefusedStruc) return 1;
  auto* made = new TestObject(std::move(read));
  ++gLiveObjects;
  *result = made;
  return 0;
}

int32_t WriteObject(void* object, ITransportStream* struc, ITransportStream* data, const char* select) {
  if (std::strcmp(select, "*") != 0) return 1;
  const auto* o = static_cast<const TestObject*>(object);
  if (o->struc == kRefusedStruc && o->data.empty()) return 1;
  const auto n = [](const std::string& s) { return static_cast<int32_t>(s.size()); };
  if (struc->lpVtbl->Write(struc, o->struc.data(), n(o->struc)) != n(o->struc)) return 1;
  if (data->lpVtbl->Write(data, o->data.data(), n(o->data)) != n(o->data)) return 1;
  return 0;
}

// ---- Server procedures ------------------------------------------------------------------------------------

void Echo(void*, const char*, const NvArg* args, int32_t count, NvReply* reply) {
  for (int32_t i = 0; i < count; ++i) NvReplyAddArg(reply, &args[i]);
}
void Fail(void*, const char*, const NvArg*, int32_t, NvReply* reply) {
  NvReplyAddInteger(reply, 1);
  NvReplyFail(reply, "boom");
}
void Station(void*, const char* station, const NvArg*, int32_t, NvReply* reply) {
  NvReplyAddString(reply, station, static_cast<int32_t>(std::strlen(station)));
}
void Throw(void*, const char*, const NvArg*, int32_t, NvReply*) { throw std::runtime_error("thrown text"); }

bool WaitReadable(int fd, int wake, int timeoutMs) {
  pollfd p[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
  return ::poll(p, 2, timeoutMs) > 0 && p[1].revents == 0 && p[0].revents != 0;
}

bool ReadExact(int fd, int wake, char* p, size_t n) {
  while (n > 0) {
    if (!WaitReadable(fd, wake, 5000)) return false;
    const ssize_t got = ::recv(fd, p, n, 0);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

uint32_t ReadLe32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  return v;
}

int LoopbackListener(uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

}  // namespace

void* ObjectModule() { return &gObjectModule; }
void* PlainModule() { return &gPlainModule; }

void RegisterModules() {
  ASSERT_EQ(1, nvheap::Register(ObjectModule(), ReadObject, WriteObject));
  ASSERT_EQ(1, nvheap::Register(PlainModule()));
}

int LiveObjects() { return gLiveObjects; }

void ReleaseValues(NvVarRec** array) {
  nvheap::ReleaseValues(array, [](void* object) {
    --gLiveObjects;
    delete static_cast<TestObject*>(object);
  });
}

Short::Short(const std::string& s) : bytes_(1 + std::min<size_t>(s.size(), 255)) {
  bytes_[0] = static_cast<unsigned char>(bytes_.size() - 1);
  std::memcpy(bytes_.data() + 1, s.data(), bytes_.size() - 1);
}

CallResult::CallResult(CallResult&& other) noexcept
    : ok(other.ok), error(std::move(other.error)), results(other.results) {
  other.results = nullptr;
}

CallResult::~CallResult() { ReleaseValues(&results); }

CallResult Call(const std::string& server, const std::string& proc, const std::vector<NvVarRec>& args,
                int32_t timeoutMs, void* module) {
  CallResult r;
  r.ok = RPCExecWArgsVarRec(module, Short(server).get(), Short(proc).get(), args.data(),
                            static_cast<int32_t>(args.size()) - 1, &r.results, timeoutMs, 0) == 1;
  r.error = NvGetLastError();
  return r;
}

TempFile::TempFile(const std::string& content) {
  char name[] = "/tmp/norvane-test-XXXXXX";
  const int fd = ::mkstemp(name);
  EXPECT_GE(fd, 0);
  path_ = name;
  EXPECT_EQ(static_cast<ssize_t>(content.size()), ::write(fd, content.data(), content.size()));
  ::close(fd);
}

TempFile::~TempFile() { ::unlink(path_.c_str()); }

std::string ServerLine(const std::string& name, uint16_t port) {
  return name + "=127.0.0.1:" + std::to_string(port) + "\n";
}

void InitWith(const std::string& lines, const std::string& station) {
  TempFile file("[Norvane]\n" + lines);
  ASSERT_EQ(1, RPCInitEx(Short(station).get(), file.path().c_str())) << NvGetLastError();
}

TestServer::TestServer(uint16_t port, uint32_t maxFrame) : server_(NvServerCreate()) {
  NvServerRegister(server_, "Echo", Echo, nullptr);
  NvServerRegister(server_, "Fail", Fail, nullptr);
  NvServerRegister(server_, "Station", Station, nullptr);
  NvServerRegister(server_, "Throw", Throw, nullptr);
  if (maxFrame) {
    EXPECT_EQ(1, NvServerSetMaxFrameBytes(server_, maxFrame));
  }
  EXPECT_EQ(1, NvServerListen(server_, nullptr, port)) << NvGetLastError();
  EXPECT_EQ(1, NvServerStart(server_)) << NvGetLastError();
  port_ = NvServerPort(server_);
}

TestServer::~TestServer() { NvServerDestroy(server_); }

void TestServer::Stop() { NvServerStop(server_); }

int ConnectRaw(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  EXPECT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a));
  timeval tv{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

void SendRaw(int fd, const std::string& bytes) {
  EXPECT_EQ(static_cast<ssize_t>(bytes.size()), ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL));
}

std::string ReadUntilClosed(int fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return out;
    out.append(buffer, static_cast<size_t>(n));
  }
}

uint16_t UnusedPort() {
  uint16_t port = 0;
  ::close(LoopbackListener(port));
  return port;
}

std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

std::string Header(const char magic[4], uint32_t callId, uint32_t bodyLength, uint16_t version, uint16_t flags) {
  std::string h(magic, 4);
  h += static_cast<char>(version & 0xFF);
  h += static_cast<char>(version >> 8);
  h += static_cast<char>(flags & 0xFF);
  h += static_cast<char>(flags >> 8);
  return h + Le32(callId) + Le32(bodyLength);
}

std::string RequestBody(const std::string& station, const std::string& proc, const std::string& values,
                        uint32_t count) {
  return static_cast<char>(station.size()) + station + static_cast<char>(proc.size()) + proc + Le32(count) + values;
}

std::string ErrorTextOfReply(const std::string& frame) {
  if (frame.size() < 16 + 5 || frame.compare(0, 4, "NVRP") != 0 || frame[16] != 1) return "";
  const uint32_t n = ReadLe32(frame, 17);
  return frame.size() < 21 + size_t{n} ? "" : frame.substr(21, n);
}

FakeServer::FakeServer(std::function<std::string(uint32_t)> reply, bool answer) {
  listener_ = LoopbackListener(port_);
  EXPECT_GE(listener_, 0);
  EXPECT_EQ(0, ::pipe(wake_));
  thread_ = std::thread([this, reply = std::move(reply), answer] {
    if (!WaitReadable(listener_, wake_[0], -1)) return;
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    std::string header(16, '\0');
    if (ReadExact(fd, wake_[0], header.data(), header.size())) {
      std::string body(ReadLe32(header, 12), '\0');
      if (ReadExact(fd, wake_[0], body.data(), body.size()) && answer) {
        const std::string bytes = reply(ReadLe32(header, 8));
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      }
      if (!answer) {  // hold the connection open, silent, until the test ends
        pollfd p{wake_[0], POLLIN, 0};
        ::poll(&p, 1, -1);
      }
    }
    ::close(fd);
  });
}

FakeServer::~FakeServer() {
  EXPECT_EQ(1, ::write(wake_[1], "x", 1));
  thread_.join();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

}  // namespace nvtest
