// Real servers for the end-to-end tests, all on free loopback ports: the kernel's own server half with test
// procedures, raw sockets that misbehave, and the demo central server as a child process. Also temporary
// folders, configuration files and log reading. Sockets are ints on both systems (a Winsock SOCKET of the 32-bit
// system fits one).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "norvane.h"

namespace orbtest {

// A fresh folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);
// The log's lines as "CODE: MESSAGE", time and thread id cut off; none for a missing file.
std::vector<std::string> LogLines(const std::string& path);

// A configuration file's text: [Config] with the given keys (none given: no section at all) and [Norvane] with
// the given server names.
std::string ConfigText(const std::vector<std::pair<std::string, std::string>>& config,
                       const std::vector<std::pair<std::string, uint16_t>>& servers);

// A loopback port on which nothing listens.
uint16_t ClosedPort();

// The kernel's server half. Procedures run on the server's connection threads.
class KernelServer {
 public:
  using Proc = std::function<void(const std::string& station, const std::vector<NvArg>& args, NvReply* reply)>;
  KernelServer();
  ~KernelServer();
  void On(const std::string& procName, Proc proc);
  void Start(uint16_t port = 0);
  void Stop();
  uint16_t Port() const { return port_; }
  int Calls(const std::string& procName);

 private:
  struct Entry {
    KernelServer* server;
    std::string name;
    Proc proc;
  };
  static void Dispatch(void* user, const char* station, const NvArg* args, int32_t count, NvReply* reply);
  NvServer* server_;
  uint16_t port_ = 0;
  std::mutex lock_;
  std::map<std::string, int> calls_;
  std::vector<std::unique_ptr<Entry>> entries_;
};

// A kernel server that speaks the monitor's two procedures: the connection check accepts exactly the client's
// version arguments and records the station; the report procedure runs `report` (default: echo the arguments).
class MonitorServer : public KernelServer {
 public:
  explicit MonitorServer(Proc report = {});
  std::vector<std::string> Stations();

 private:
  std::mutex stationsLock_;
  std::vector<std::string> stations_;
};

// The arguments in a short form: i5 b1 c'x' d2.5 s'text' m123400 l64 (what the echo answers).
std::string Describe(const std::vector<NvArg>& args);

// A raw TCP server: every accepted connection runs `serve` with its socket on a thread of its own.
class RawServer {
 public:
  explicit RawServer(std::function<void(int fd)> serve);
  ~RawServer();
  uint16_t Port() const { return port_; }

 private:
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::function<void(int)> serve_;
  std::thread acceptor_;
  std::mutex lock_;
  std::vector<std::thread> connections_;
  std::vector<int> fds_;
};

// The socket calls the tests make themselves (servers_posix.cpp / servers_win32.cpp): end our sending side; receive
// (bytes, 0 when the peer closed, negative on an error).
void ShutdownSending(int fd);
long Receive(int fd, char* buffer, size_t size);
// True under Wine, which differs from Windows in a few file semantics.
bool RunningUnderWine();

// Reads one whole frame (header and body, bodies up to 1 MiB); empty when the peer closed or sent junk.
std::string ReadFrame(int fd);
void WriteAll(int fd, const std::string& bytes);
// A reply frame for `request` with the given body.
std::string ReplyFrame(const std::string& request, const std::string& body);

// The demo central server as a child process with a fresh database in `dir`.
class RelayHub {
 public:
  explicit RelayHub(const std::string& dir, uint16_t port = 0);
  ~RelayHub();
  uint16_t Port() const { return port_; }
  // SIGTERM and wait; the exit status (-1 when it did not end normally).
  int Stop();

 private:
  void Launch(const std::string& dir, uint16_t port);
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

}  // namespace orbtest
