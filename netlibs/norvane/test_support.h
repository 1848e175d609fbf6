// Test-side parts: two client modules on the heap module's sizing procedures, a simple object type that travels
// through the read and write procedures, helpers for short texts and config files, a running NvServer, and raw
// loopback sockets for speaking (or garbling) frames by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "heap_module.h"
#include "netlibs/norvane/socket_system.h"
#include "norvane.h"

namespace nvtest {

using norvane::sys::Socket;

// ---- The client module --------------------------------------------------------------------------------------
// Handles of two modules: one with object procedures, one without.
void* ObjectModule();
void* PlainModule();
void RegisterModules();

// Texts and arrays in the boundary layouts, from the heap module both modules use.
using nvheap::ArrayLength;
using nvheap::FreeText;
using nvheap::MakeText;
using nvheap::TextOf;

// Frees the payloads of every element (test objects included) and the array itself; *array becomes NULL.
void ReleaseValues(NvVarRec** array);

// What the test module's write procedure writes and its read procedure makes. The read procedure refuses an
// object whose struc part is kRefusedStruc; the write procedure refuses one whose data part is also empty.
inline constexpr const char kRefusedStruc[] = "refuse";
struct TestObject {
  std::string struc;
  std::string data;
};
int LiveObjects();

// ---- Short texts ---------------------------------------------------------------------------------------------
class Short {
 public:
  explicit Short(const std::string& s);
  const unsigned char* get() const { return bytes_.data(); }

 private:
  std::vector<unsigned char> bytes_;
};

// ---- Calls ---------------------------------------------------------------------------------------------------
struct CallResult {
  bool ok = false;
  std::string error;
  NvVarRec* results = nullptr;  // owned: released by the destructor
  CallResult() = default;
  CallResult(CallResult&& other) noexcept;
  CallResult& operator=(CallResult&&) = delete;
  ~CallResult();
  intptr_t Count() const { return ArrayLength(results); }
};
CallResult Call(const std::string& server, const std::string& proc, const std::vector<NvVarRec>& args = {},
                int32_t timeoutMs = 300000, void* module = ObjectModule());

// ---- Configuration -------------------------------------------------------------------------------------------
// A temporary file that is removed with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& content);
  ~TempFile();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
std::string ServerLine(const std::string& name, uint16_t port);  // "NAME=127.0.0.1:port\n"
// RPCInitEx with a [Norvane] section holding `lines`; asserts success.
void InitWith(const std::string& lines, const std::string& station = "Orbix");

// ---- A running server ----------------------------------------------------------------------------------------
// Procedures: "Echo" (returns its arguments), "Fail" (error reply "boom"), "Station" (returns the station name),
// "Throw" (a C++ exception "thrown text"), plus any added with Add before Start.
class TestServer {
 public:
  explicit TestServer(uint16_t port = 0, uint32_t maxFrame = 0);
  ~TestServer();
  uint16_t port() const { return port_; }
  NvServer* get() const { return server_; }
  void Stop();

 private:
  NvServer* server_ = nullptr;
  uint16_t port_ = 0;
};

// ---- Raw sockets ---------------------------------------------------------------------------------------------
Socket ConnectRaw(uint16_t port);  // asserts success
void SendRaw(Socket fd, const std::string& bytes);
std::string ReadUntilClosed(Socket fd);  // everything the peer sends until it closes (2 s cap per read)
void ShutdownRaw(Socket fd);  // ends our sending side
void CloseRaw(Socket fd);
uint16_t UnusedPort();  // a loopback port nobody listens on

// The process's environment, as setenv and unsetenv change it (the third argument of setenv is ignored: values are
// always replaced).
void SetEnv(const char* name, const char* value, int replace = 1);
void UnsetEnv(const char* name);

// Frame bytes built by hand, little-endian.
std::string Le32(uint32_t v);
std::string Header(const char magic[4], uint32_t callId, uint32_t bodyLength, uint16_t version = 1,
                   uint16_t flags = 0);
std::string RequestBody(const std::string& station, const std::string& proc, const std::string& values,
                        uint32_t count);
std::string ErrorTextOfReply(const std::string& frame);  // the text of an error reply frame, or "" if none

// A one-connection server speaking raw bytes: it reads one request frame and answers reply(callId) (or nothing
// when `answer` is false, keeping the connection open until the test ends).
class FakeServer {
 public:
  FakeServer(std::function<std::string(uint32_t callId)> reply, bool answer = true);
  ~FakeServer();
  uint16_t port() const { return port_; }

 private:
  Socket listener_ = norvane::sys::kNoSocket;
  norvane::sys::StopSignal wake_;
  uint16_t port_ = 0;
  std::thread thread_;
};

}  // namespace nvtest
