/*
 * Provides fixtures for tests: callbacks that turn a two-part object into stream bytes and back,
 * stock server procedures, and hand-driven sockets. RegisterModules ties the callbacks to one of
 * two module handles, and Call passes a handle with its request. ReadObject raises the live object
 * count and ReleaseValues lowers it, so results must be freed through ReleaseValues for the count
 * to balance. Socket waits take a second, wake handle, which lets FakeServer's destructor end a
 * thread that is still blocked.
 */
#include "netlibs/norvane/test_support.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "netlibs/norvane/socket_io.h"

namespace nvtest {
namespace {

// Only the addresses of these two variables are used, as distinct module handles; their values
// play no part.
int gObjectModule;
int gPlainModule;
std::atomic<int> gLiveObjects{0};

std::string ReadAll(ITransportStream* t) {
  // Seek returns the new position, so seeking to the end yields the size. The rewind makes the
  // result independent of where the stream stood.
  const int32_t size = t->lpVtbl->Seek(t, 0, 2);
  t->lpVtbl->Seek(t, 0, 0);
  std::string bytes(static_cast<size_t>(size), '\0');
  if (t->lpVtbl->Read(t, bytes.data(), size) != size) throw std::runtime_error("short read");
  return bytes;
}

int32_t ReadObject(void* object, ITransportStream* struc, ITransportStream* data, void** result) {
  if (object) return 1;
  TestObject read{ReadAll(struc), ReadAll(data)};
  // Refusing before the allocation leaves nothing to free and the live count unchanged.
  if (read.struc == kRefusedStruc) return 1;
  auto* made = new TestObject(std::move(read));
  ++gLiveObjects;
  *result = made;
  return 0;
}

int32_t WriteObject(void* object, ITransportStream* struc, ITransportStream* data, const char* select) {
  if (std::strcmp(select, "*") != 0) return 1;
  const auto* o = static_cast<const TestObject*>(object);
  // {"refuse", ""} fails here, while {"refuse", "x"} is written normally and fails only in
  // ReadObject, so a test can choose the failing side.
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
// The reply already holds a value when it is failed, which covers an error raised after a partial
// result.
void Fail(void*, const char*, const NvArg*, int32_t, NvReply* reply) {
  NvReplyAddInteger(reply, 1);
  NvReplyFail(reply, "boom");
}
void Station(void*, const char* station, const NvArg*, int32_t, NvReply* reply) {
  NvReplyAddString(reply, station, static_cast<int32_t>(std::strlen(station)));
}
void Throw(void*, const char*, const NvArg*, int32_t, NvReply*) { throw std::runtime_error("thrown text"); }

namespace sys = norvane::sys;

// True only if fd is readable and wake is not: when both are ready, wake wins. A timeout or a
// failed wait also gives false.
bool WaitReadable(Socket fd, Socket wake, int timeoutMs) {
  sys::WaitEntry p[2] = {{fd, sys::kReadable, 0}, {wake, sys::kReadable, 0}};
  return sys::WaitAny(p, 2, timeoutMs) > 0 && p[1].found == 0 && p[0].found != 0;
}

// The five seconds apply to each wait, not to the whole read. On false, part of the buffer may
// already be filled.
bool ReadExact(Socket fd, Socket wake, char* p, size_t n) {
  while (n > 0) {
    if (!WaitReadable(fd, wake, 5000)) return false;
    const long got = sys::Receive(fd, p, n);
    if (got < 0 && sys::Kind(sys::LastError()) == sys::ErrorKind::WouldBlock) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

uint32_t ReadLe32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // Going through uint8_t keeps a byte such as 0x80 from being sign-extended over the higher bits.
  // Bytes 10 27 00 00 (hex) give 0x2710, or 10000.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  return v;
}

Socket LoopbackListener(uint16_t& port) {
  norvane::Fd fd;
  std::string error;
  // Port 0 lets the system pick a free port, which comes back in port. The caller owns the
  // returned socket.
  if (!norvane::ListenOn("127.0.0.1", 0, fd, port, error)) return sys::kNoSocket;
  return fd.Release();
}

}  // namespace

void* ObjectModule() { return &gObjectModule; }
void* PlainModule() { return &gPlainModule; }

// The ASSERT macros return only from this function, so a test continues after a failure unless it
// checks for one.
void RegisterModules() {
  ASSERT_EQ(1, nvheap::Register(ObjectModule(), ReadObject, WriteObject));
  ASSERT_EQ(1, nvheap::Register(PlainModule()));
}

int LiveObjects() { return gLiveObjects; }

// The callback casts each object to TestObject, so the array may hold no other object type.
void ReleaseValues(NvVarRec** array) {
  nvheap::ReleaseValues(array, [](void* object) {
    --gLiveObjects;
    delete static_cast<TestObject*>(object);
  });
}

// A length byte followed by at most 255 characters. A text of 300 gives 256 bytes with bytes_[0] =
// 255, and the last 45 characters are dropped.
Short::Short(const std::string& s) : bytes_(1 + std::min<size_t>(s.size(), 255)) {
  bytes_[0] = static_cast<unsigned char>(bytes_.size() - 1);
  std::memcpy(bytes_.data() + 1, s.data(), bytes_.size() - 1);
}

CallResult::CallResult(CallResult&& other) noexcept
    : ok(other.ok), error(std::move(other.error)), results(other.results) {
  // Leaves one owner; otherwise both destructors would release the same array.
  other.results = nullptr;
}

CallResult::~CallResult() { ReleaseValues(&results); }

CallResult Call(const std::string& server, const std::string& proc, const std::vector<NvVarRec>& args,
                int32_t timeoutMs, void* module) {
  CallResult r;
  // The count parameter takes the highest index, so an empty args passes -1. Both Short
  // temporaries live until the call returns.
  r.ok = RPCExecWArgsVarRec(module, Short(server).get(), Short(proc).get(), args.data(),
                            static_cast<int32_t>(args.size()) - 1, &r.results, timeoutMs, 0) == 1;
  r.error = NvGetLastError();
  return r;
}

TempFile::TempFile(const std::string& content) {
  // mkstemp overwrites the X characters in place, so the name must be a writable array, and path_
  // is copied only afterwards.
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
  // The file is deleted when this function returns, so it exists only while RPCInitEx runs.
  TempFile file("[Norvane]\n" + lines);
  ASSERT_EQ(1, RPCInitEx(Short(station).get(), file.path().c_str())) << NvGetLastError();
}

// The port is read back after listening because port 0 leaves the choice to the system. A maxFrame
// of 0 keeps the server's own limit.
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

Socket ConnectRaw(uint16_t port) {
  norvane::Fd fd;
  std::string error;
  EXPECT_EQ(norvane::IoStatus::Ok,
            norvane::ConnectTo({"127.0.0.1", port}, norvane::Clock::now() + std::chrono::seconds(10), fd, error))
      << error;
  return fd.Release();
}

void SendRaw(Socket fd, const std::string& bytes) {
  int err = 0;
  EXPECT_EQ(norvane::IoStatus::Ok, norvane::SendAll(fd, bytes.data(), bytes.size(), norvane::kNoDeadline, -1, err));
}

// Returns what has arrived on close, error or timeout alike, so the result alone doesn't tell a
// caller which one happened.
std::string ReadUntilClosed(Socket fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    if (!WaitReadable(fd, -1, 2000)) return out;
    const long n = sys::Receive(fd, buffer, sizeof buffer);
    if (n < 0 && sys::Kind(sys::LastError()) == sys::ErrorKind::WouldBlock) continue;
    if (n <= 0) return out;
    out.append(buffer, static_cast<size_t>(n));
  }
}

void CloseRaw(Socket fd) { sys::Close(fd); }
void ShutdownRaw(Socket fd) { sys::ShutdownSending(fd); }

uint16_t UnusedPort() {
  uint16_t port = 0;
  // Closing the listener frees the port but reserves nothing, so another process could take it
  // later.
  sys::Close(LoopbackListener(port));
  return port;
}

// The C runtime's environment, which the kernel reads with getenv: _putenv_s on Windows, where an empty value
// removes the name.
void SetEnv(const char* name, const char* value, int) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  ::setenv(name, value, 1);
#endif
}

void UnsetEnv(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// Lays out 16 bytes: magic at 0, version at 4, flags at 6, call id at 8, body length at 12. The
// length is not compared with any body, so a test can state a false one.
std::string Header(const char magic[4], uint32_t callId, uint32_t bodyLength, uint16_t version, uint16_t flags) {
  std::string h(magic, 4);
  h += static_cast<char>(version & 0xFF);
  h += static_cast<char>(version >> 8);
  h += static_cast<char>(flags & 0xFF);
  h += static_cast<char>(flags >> 8);
  return h + Le32(callId) + Le32(bodyLength);
}

// Each name's length goes into one byte, so names must stay within 255 bytes. count is independent
// of values and may disagree with them on purpose.
std::string RequestBody(const std::string& station, const std::string& proc, const std::string& values,
                        uint32_t count) {
  return static_cast<char>(station.size()) + station + static_cast<char>(proc.size()) + proc + Le32(count) + values;
}

std::string ErrorTextOfReply(const std::string& frame) {
  // The byte after the header must be 1, then come a four-byte length at 17 and the text at 21.
  // For "boom" the length is 4 and the frame needs at least 25 bytes.
  if (frame.size() < 16 + 5 || frame.compare(0, 4, "NVRP") != 0 || frame[16] != 1) return "";
  const uint32_t n = ReadLe32(frame, 17);
  return frame.size() < 21 + size_t{n} ? "" : frame.substr(21, n);
}

FakeServer::FakeServer(std::function<std::string(uint32_t)> reply, bool answer) {
  listener_ = LoopbackListener(port_);
  EXPECT_NE(listener_, sys::kNoSocket);
  std::string error;
  EXPECT_TRUE(wake_.Make(error)) << error;
  // Started last, because the thread uses listener_ and wake_ through this. reply is moved into
  // the lambda since the parameter ends with the constructor.
  thread_ = std::thread([this, reply = std::move(reply), answer] {
    const Socket wake = wake_.WaitHandle();
    if (!WaitReadable(listener_, wake, -1)) return;
    const Socket fd = sys::Accept(listener_);
    if (fd == sys::kNoSocket) return;
    std::string header(16, '\0');
    if (ReadExact(fd, wake, header.data(), header.size())) {
      std::string body(ReadLe32(header, 12), '\0');
      if (ReadExact(fd, wake, body.data(), body.size()) && answer) {
        const std::string bytes = reply(ReadLe32(header, 8));
        int err = 0;
        // Passing wake lets the destructor interrupt a send to a peer that has stopped reading.
        norvane::SendAll(fd, bytes.data(), bytes.size(), norvane::kNoDeadline, wake, err);
      }
      if (!answer) {  // hold the connection open, silent, until the test ends
        sys::WaitEntry p{wake, sys::kReadable, 0};
        sys::WaitAny(&p, 1, -1);
      }
    }
    sys::Close(fd);
  });
}

FakeServer::~FakeServer() {
  // The order matters: the thread may be waiting without a time limit, so it must be woken before
  // the join, and the listener stays open until the thread has finished with it.
  wake_.Raise();
  thread_.join();
  sys::Close(listener_);
}

}  // namespace nvtest
