/*
 * Frames raw socket messages, reads and writes test files, and wraps the kernel's C server
 * interface so that procedures can be C++ callables. A registered procedure reaches the kernel as
 * one static function plus a pointer to its entry; on a call, that function counts it under a
 * lock, then runs the callable. The monitor server builds on this and registers its two procedures
 * while it is constructed, before Start is called. The text form of an argument list serves both
 * as its version check and as its default report.
 */
#include "tests/servers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/rtl/float80.h"

namespace orbtest {

namespace {
// A stream socket may hand over a frame in pieces, so this loops until n bytes are in. With n = 0
// it succeeds without touching the socket, which lets a frame with an empty body through.
bool ReadExactly(int fd, char* buffer, size_t n) {
  while (n > 0) {
    const long got = Receive(fd, buffer, n);
    if (got <= 0) return false;
    buffer += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}
}  // namespace

std::string ReadFrame(int fd) {
  std::string header(16, '\0');
  if (!ReadExactly(fd, header.data(), header.size())) return {};
  uint32_t length;
  std::memcpy(&length, header.data() + 12, 4);
  // The length is checked before the body is allocated, so a junk header cannot ask for up to 4
  // GiB.
  if (header.compare(0, 4, "NVRQ") != 0 || length > (1u << 20)) return {};
  std::string body(length, '\0');
  if (!ReadExactly(fd, body.data(), body.size())) return {};
  return header + body;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  // A missing or empty file only sets the stream's fail bit; the result is then an empty string.
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> LogLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    // Cuts after the first "] ": "[x] A: b" becomes "A: b". A line without that mark is kept
    // whole.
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

KernelServer::KernelServer() : server_(NvServerCreate()) {}

// The members outlive this body, so the entries the server points to still exist while it is
// destroyed.
KernelServer::~KernelServer() { NvServerDestroy(server_); }

void KernelServer::Dispatch(void* user, const char* station, const NvArg* args, int32_t count, NvReply* reply) {
  auto* entry = static_cast<Entry*>(user);
  {
    // The lock ends before the procedure runs, so procedures can overlap and may call Calls
    // themselves. A call still in progress is already counted.
    std::lock_guard<std::mutex> g(entry->server->lock_);
    ++entry->server->calls_[entry->name];
  }
  entry->proc(station ? station : "", std::vector<NvArg>(args, args + count), reply);
}

void KernelServer::On(const std::string& procName, Proc proc) {
  // Each entry has its own allocation because the server keeps its address, which must not move
  // when the vector grows.
  entries_.push_back(std::make_unique<Entry>(Entry{this, procName, std::move(proc)}));
  NvServerRegister(server_, procName.c_str(), Dispatch, entries_.back().get());
}

void KernelServer::Start(uint16_t port) {
  // ASSERT_TRUE leaves only this function, so a server that cannot listen is not started, but the
  // calling test runs on.
  ASSERT_TRUE(NvServerListen(server_, "127.0.0.1", port)) << NvGetLastError();
  port_ = NvServerPort(server_);
  ASSERT_TRUE(NvServerStart(server_)) << NvGetLastError();
}

void KernelServer::Stop() { NvServerStop(server_); }

int KernelServer::Calls(const std::string& procName) {
  std::lock_guard<std::mutex> g(lock_);
  // For a name never called, operator[] inserts a 0, so even this read changes the map and needs
  // the lock.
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
        // The stream's default precision gives six significant digits: 2.5 becomes d2.5, 1234.5678
        // becomes d1234.57.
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
    // The text carries the kinds too, so the same version sent as a short string is refused. The
    // station is recorded before this check, so refused clients are listed as well.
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

std::string ReplyFrame(const std::string& request, const std::string& body) {
  std::string frame = "NVRP";
  // The explicit length keeps the zero bytes; without it the string would end after the first
  // byte.
  frame += std::string("\x01\x00\x00\x00", 4);  // version 1, flags 0
  // The id sits in bytes 8 to 11. A request too short to hold one gets four zero bytes, where
  // substr could throw.
  frame += request.size() >= 12 ? request.substr(8, 4) : std::string(4, '\0');  // the call id
  const uint32_t length = static_cast<uint32_t>(body.size());
  frame.append(reinterpret_cast<const char*>(&length), 4);
  return frame + body;
}

}  // namespace orbtest
