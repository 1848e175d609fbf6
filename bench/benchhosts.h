// What the round-trip benchmarks share: a raw TCP request and reply between this thread and a server thread (the
// baseline), and the library loaded as a host loads it, with a configuration file naming a server on loopback.
#pragma once

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>

#include "include/orbelin.h"
#include "platform/rtl/filesystem.h"

namespace monitorbench {

inline bool ReadExactly(int fd, char* buffer, size_t n) {
  while (n > 0) {
    const ssize_t got = recv(fd, buffer, n, 0);
    if (got <= 0) return false;
    buffer += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

inline bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t sent = send(fd, data, n, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    n -= static_cast<size_t>(sent);
  }
  return true;
}

inline void NoDelay(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A request of `requestBytes` and a reply of `replyBytes` between this thread and a server thread over loopback
// TCP, with blocking reads: what any RPC over TCP cannot do without.
class RawTcpPair {
 public:
  RawTcpPair(size_t requestBytes, size_t replyBytes) : request_(requestBytes, 'q'), reply_(replyBytes, 0) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener_, 1);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    server_ = std::thread([this, requestBytes, replyBytes] {
      const int fd = accept(listener_, nullptr, nullptr);
      NoDelay(fd);
      std::string request(requestBytes, 0), reply(replyBytes, 'p');
      while (ReadExactly(fd, request.data(), request.size()) && WriteAll(fd, reply.data(), reply.size())) {
      }
      close(fd);
    });
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    NoDelay(fd_);
  }
  ~RawTcpPair() {
    close(fd_);
    server_.join();
    close(listener_);
  }
  RawTcpPair(const RawTcpPair&) = delete;
  RawTcpPair& operator=(const RawTcpPair&) = delete;

  bool Once() {
    return WriteAll(fd_, request_.data(), request_.size()) && ReadExactly(fd_, reply_.data(), reply_.size());
  }

 private:
  int listener_ = -1, fd_ = -1;
  std::thread server_;
  std::string request_, reply_;
};

template <typename Fn>
Fn Symbol(void* library, const char* name) {
  return reinterpret_cast<Fn>(dlsym(library, name));
}

// The library loaded as a host loads it, with a configuration file of station `station` that names the server on
// loopback `port` as RELAYHUB; the first, unmeasured report connects the context.
class LoadedMonitor {
 public:
  LoadedMonitor(const char* station, uint16_t port) {
    // A fresh folder in the temporary folder TMPDIR names.
    dir_ = rtl::ToFileSystemPath((rtl::TemporaryFolder() + "orbelin_bench_XXXXXX").View());
    if (!mkdtemp(dir_.data())) {
      error_ = "no temporary folder";
      return;
    }
    madeDir_ = true;
    const std::string config = dir_ + "/bench.ini";
    if (FILE* f = std::fopen(config.c_str(), "w")) {
      std::fprintf(f, "[Config]\nStation=%s\n[Norvane]\nRELAYHUB=127.0.0.1:%u\n", station, port);
      std::fclose(f);
    }
    library_ = dlopen(ORBELIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
      error_ = dlerror();
      return;
    }
    getReport_ = Symbol<decltype(&GetReport)>(library_, "GetReport");
    closeMonitor_ = Symbol<decltype(&CloseMonitor)>(library_, "CloseMonitor");
    releaseText_ = Symbol<decltype(&OrbReleaseText)>(library_, "OrbReleaseText");
    releaseArgs_ = Symbol<decltype(&OrbReleaseArgs)>(library_, "OrbReleaseArgs");
    newArgs_ = Symbol<decltype(&OrbNewArgs)>(library_, "OrbNewArgs");
    setInteger_ = Symbol<decltype(&OrbSetInteger)>(library_, "OrbSetInteger");
    const std::string hostConfig = (rtl::FromFileSystemPath(dir_) + "/bench.ini").ToStd();  // as a host names it
    configText_ = Symbol<decltype(&OrbNewText)>(library_, "OrbNewText")(hostConfig.data(), hostConfig.size());
    args_ = Args({1});
    if (Report() != 0) error_ = "the first report failed";
  }
  ~LoadedMonitor() {
    if (library_) {
      releaseText_(text_);
      releaseText_(configText_);
      releaseArgs_(args_);
      closeMonitor_();
      dlclose(library_);
    }
    if (madeDir_) {
      const std::string cleanup = "rm -rf '" + dir_ + "'";
      if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir_.c_str());
    }
  }
  LoadedMonitor(const LoadedMonitor&) = delete;
  LoadedMonitor& operator=(const LoadedMonitor&) = delete;

  const char* Error() const { return error_; }
  // An argument array of integers, made with the library's helpers; the caller releases it with ReleaseArgs.
  OrbVarRec* Args(std::initializer_list<int32_t> values) {
    OrbVarRec* args = newArgs_(values.size());
    size_t i = 0;
    for (int32_t v : values) setInteger_(args, i++, v);
    return args;
  }
  void ReleaseArgs(OrbVarRec* args) { releaseArgs_(args); }
  // One report of the given kind and arguments; its result code. The text is kept until the next report.
  int32_t Report(uint8_t kind, const OrbVarRec* args) {
    int32_t code = -1;
    getReport_(configText_, kind, args, &text_, &code);
    return code;
  }
  // rkOrders with the argument 1.
  int32_t Report() { return Report(ORB_RK_ORDERS, args_); }
  const char* Text() const { return text_; }

 private:
  std::string dir_;
  bool madeDir_ = false;
  void* library_ = nullptr;
  const char* error_ = nullptr;
  decltype(&GetReport) getReport_ = nullptr;
  decltype(&CloseMonitor) closeMonitor_ = nullptr;
  decltype(&OrbReleaseText) releaseText_ = nullptr;
  decltype(&OrbReleaseArgs) releaseArgs_ = nullptr;
  decltype(&OrbNewArgs) newArgs_ = nullptr;
  decltype(&OrbSetInteger) setInteger_ = nullptr;
  char* configText_ = nullptr;
  OrbVarRec* args_ = nullptr;
  char* text_ = nullptr;
};

}  // namespace monitorbench
