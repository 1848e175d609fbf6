// The GetReport round trip through the loaded library against the kernel's server half on loopback, next to a raw
// TCP request and reply of the same sizes between two threads, measured in the same run; between them the bare
// kernel call with the same values. Each reports its median and 99th percentile per round trip and the processor
// time the whole process spent per round trip (all threads, the server's included), the later two also as ratios
// to the raw figures. A last case measures the processor time of a loaded, connected but idle monitor. The
// hand-overs inside a report are measured alone in handover_bench.cpp.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/roundtrip_stats.h"
#include "include/orbelin.h"
#include "heap_module.h"
#include "norvane.h"
#include "platform/rtl/filesystem.h"

namespace {

using namespace monitorbench;

constexpr const char* kStation = "Bar2";
constexpr const char* kProc = "RPCGetMonReport";
const std::string kReportText(200, 'r');  // a small report answer

// Frame sizes as the kernel's wire format lays them out (16-byte header; values as tag byte and payload): the
// report request carries the kind and one integer argument, the reply one text.
constexpr size_t kHeader = 16;
size_t RequestBytes() { return kHeader + 1 + std::strlen(kStation) + 1 + std::strlen(kProc) + 4 + 2 * (1 + 4); }
size_t ReplyBytes() { return kHeader + 1 + 4 + 1 + 4 + kReportText.size(); }

bool ReadExactly(int fd, char* buffer, size_t n) {
  while (n > 0) {
    const ssize_t got = recv(fd, buffer, n, 0);
    if (got <= 0) return false;
    buffer += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t sent = send(fd, data, n, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    n -= static_cast<size_t>(sent);
  }
  return true;
}

void NoDelay(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void BM_RawTcpRoundTrip(benchmark::State& state) {
  const size_t requestBytes = RequestBytes(), replyBytes = ReplyBytes();
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  listen(listener, 1);
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::thread server([&] {
    const int fd = accept(listener, nullptr, nullptr);
    NoDelay(fd);
    std::string request(requestBytes, 0), reply(replyBytes, 'p');
    while (ReadExactly(fd, request.data(), requestBytes) && WriteAll(fd, reply.data(), replyBytes)) {
    }
    close(fd);
  });
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  NoDelay(fd);
  std::string request(requestBytes, 'q'), reply(replyBytes, 0);
  std::vector<double> samples;
  samples.reserve(state.max_iterations);
  const CpuMeter cpu;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!WriteAll(fd, request.data(), requestBytes) || !ReadExactly(fd, reply.data(), replyBytes)) {
      state.SkipWithError("raw round trip failed");
      break;
    }
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  const double cpuPerCall = cpu.PerIteration(samples.size());
  close(fd);
  server.join();
  close(listener);
  Report(state, samples, cpuPerCall, true);
}
BENCHMARK(BM_RawTcpRoundTrip)->Iterations(20000)->UseRealTime();

void Answer(void*, const char*, const NvArg*, int32_t, NvReply* reply) {
  NvReplyAddString(reply, kReportText.data(), static_cast<int32_t>(kReportText.size()));
}
void Accept(void*, const char*, const NvArg*, int32_t, NvReply*) {}

NvServer* StartServer() {
  NvServer* server = NvServerCreate();
  NvServerRegister(server, "RefCanLoadCollections", Accept, nullptr);
  NvServerRegister(server, kProc, Answer, nullptr);
  if (!NvServerListen(server, "127.0.0.1", 0) || !NvServerStart(server)) {
    NvServerDestroy(server);
    return nullptr;
  }
  return server;
}

// The kernel call alone, on the calling thread: what the report task does inside GetReport.
void BM_KernelCallRoundTrip(benchmark::State& state) {
  NvServer* server = StartServer();
  if (!server) return state.SkipWithError("no server");
  static int module;
  nvheap::Register(&module);
  const std::string names = "BENCH=127.0.0.1:" + std::to_string(NvServerPort(server));
  setenv("NORVANE_SERVERS", names.c_str(), 1);
  const unsigned char station[] = {4, 'B', 'a', 'r', '2'};
  const unsigned char serverName[] = {5, 'B', 'E', 'N', 'C', 'H'};
  unsigned char proc[256];
  proc[0] = static_cast<unsigned char>(std::strlen(kProc));
  std::memcpy(proc + 1, kProc, proc[0]);
  RPCInit(station, "");
  NvVarRec args[2] = {};
  args[0].VInteger = ORB_RK_ORDERS;
  args[1].VInteger = 1;
  std::vector<double> samples;
  samples.reserve(state.max_iterations);
  const CpuMeter cpu;
  for (auto _ : state) {
    NvVarRec* results = nullptr;
    const auto start = std::chrono::steady_clock::now();
    const int32_t ran = RPCExecWArgsVarRec(&module, serverName, proc, args, 1, &results, 300000, 0);
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    nvheap::ReleaseValues(&results);
    if (!ran) {
      state.SkipWithError(NvGetLastError());
      break;
    }
  }
  const double cpuPerCall = cpu.PerIteration(samples.size());
  RPCFinalize();
  unsetenv("NORVANE_SERVERS");
  NvServerDestroy(server);
  Report(state, samples, cpuPerCall, false);
}
BENCHMARK(BM_KernelCallRoundTrip)->Iterations(20000)->UseRealTime();

template <typename Fn>
Fn Symbol(void* library, const char* name) {
  return reinterpret_cast<Fn>(dlsym(library, name));
}

// The library loaded as a host loads it, with a server on loopback and a configuration file naming it; Connect
// makes the first, unmeasured report, which connects the context.
class LoadedMonitor {
 public:
  LoadedMonitor() {
    server_ = StartServer();
    if (!server_) {
      error_ = "no server";
      return;
    }
    // A fresh folder in the temporary folder TMPDIR names.
    dir_ = rtl::ToFileSystemPath((rtl::TemporaryFolder() + "orbelin_bench_XXXXXX").View());
    if (!mkdtemp(dir_.data())) {
      error_ = "no temporary folder";
      return;
    }
    madeDir_ = true;
    const std::string config = dir_ + "/bench.ini";
    if (FILE* f = std::fopen(config.c_str(), "w")) {
      std::fprintf(f, "[Config]\nStation=%s\n[Norvane]\nRELAYHUB=127.0.0.1:%u\n", kStation, NvServerPort(server_));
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
    const std::string hostConfig = (rtl::FromFileSystemPath(dir_) + "/bench.ini").ToStd();  // as a host names it
    configText_ = Symbol<decltype(&OrbNewText)>(library_, "OrbNewText")(hostConfig.data(), hostConfig.size());
    args_ = Symbol<decltype(&OrbNewArgs)>(library_, "OrbNewArgs")(1);
    Symbol<decltype(&OrbSetInteger)>(library_, "OrbSetInteger")(args_, 0, 1);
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
    if (server_) NvServerDestroy(server_);
    if (madeDir_) {
      const std::string cleanup = "rm -rf '" + dir_ + "'";
      if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir_.c_str());
    }
  }
  LoadedMonitor(const LoadedMonitor&) = delete;
  LoadedMonitor& operator=(const LoadedMonitor&) = delete;

  const char* Error() const { return error_; }
  // One report of the benchmark's kind; its result code.
  int32_t Report() {
    int32_t code = -1;
    getReport_(configText_, ORB_RK_ORDERS, args_, &text_, &code);
    return code;
  }

 private:
  NvServer* server_ = nullptr;
  std::string dir_;
  bool madeDir_ = false;
  void* library_ = nullptr;
  const char* error_ = nullptr;
  decltype(&GetReport) getReport_ = nullptr;
  decltype(&CloseMonitor) closeMonitor_ = nullptr;
  decltype(&OrbReleaseText) releaseText_ = nullptr;
  decltype(&OrbReleaseArgs) releaseArgs_ = nullptr;
  char* configText_ = nullptr;
  OrbVarRec* args_ = nullptr;
  char* text_ = nullptr;
};

void BM_GetReportRoundTrip(benchmark::State& state) {
  LoadedMonitor monitor;
  if (monitor.Error()) return state.SkipWithError(monitor.Error());
  std::vector<double> samples;
  samples.reserve(state.max_iterations);
  const CpuMeter cpu;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int32_t code = monitor.Report();
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    if (code != 0) {
      state.SkipWithError("a report failed");
      break;
    }
  }
  Report(state, samples, cpu.PerIteration(samples.size()), false);
}
BENCHMARK(BM_GetReportRoundTrip)->Iterations(20000)->UseRealTime();

// A connected monitor that gets no requests: its threads must sleep. Reports the process's processor time as a
// share of the wall-clock time, in percent.
void BM_IdleConnectedMonitor(benchmark::State& state) {
  LoadedMonitor monitor;
  if (monitor.Error()) return state.SkipWithError(monitor.Error());
  const CpuMeter cpu;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) std::this_thread::sleep_for(std::chrono::seconds(2));
  const double wallMicros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  state.counters["idle_cpu_percent"] = 100 * cpu.PerIteration(1) / wallMicros;
}
BENCHMARK(BM_IdleConnectedMonitor)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
