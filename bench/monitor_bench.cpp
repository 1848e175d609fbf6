// The GetReport round trip through the loaded library against the kernel's server half on loopback, next to a raw
// TCP request and reply of the same sizes between two threads and to the bare kernel call with the same values, all
// three in one run and in interleaved batches (BM_RoundTrips). Each reports its median and 99th percentile per
// round trip and the processor time the whole process spent per round trip (all threads, the server's included),
// the latter two cases also as ratios to the raw figures. A last case measures the processor time of a loaded,
// connected but idle monitor. The hand-overs inside a report are measured alone in handover_bench.cpp, against the
// raw figures of BM_RoundTrips.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchhosts.h"
#include "bench/roundtrip_stats.h"
#include "include/orbelin.h"
#include "heap_module.h"
#include "norvane.h"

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

void Answer(void*, const char*, const NvArg*, int32_t, NvReply* reply) {
  NvReplyAddString(reply, kReportText.data(), static_cast<int32_t>(kReportText.size()));
}
void Accept(void*, const char*, const NvArg*, int32_t, NvReply*) {}

// The kernel's own server half on loopback, answering the connection check and every report with kReportText.
struct ServerHalf {
  ServerHalf() : server(NvServerCreate()) {
    NvServerRegister(server, "RefCanLoadCollections", Accept, nullptr);
    NvServerRegister(server, kProc, Answer, nullptr);
    if (!NvServerListen(server, "127.0.0.1", 0) || !NvServerStart(server)) {
      NvServerDestroy(server);
      server = nullptr;
    }
  }
  ~ServerHalf() {
    if (server) NvServerDestroy(server);
  }
  ServerHalf(const ServerHalf&) = delete;
  ServerHalf& operator=(const ServerHalf&) = delete;

  NvServer* server;
};

// The kernel call alone, on the calling thread: what the report task does inside GetReport, with the arguments and
// the result of a report, through the initialisation and the kept connection that the loaded monitor made (the
// server name RELAYHUB of its configuration file).
class KernelCaller {
 public:
  KernelCaller() {
    static int module;
    nvheap::Register(&module);
    module_ = &module;
    proc_[0] = static_cast<unsigned char>(std::strlen(kProc));
    std::memcpy(proc_ + 1, kProc, proc_[0]);
    args_[0].VInteger = ORB_RK_ORDERS;
    args_[1].VInteger = 1;
  }
  bool Once() {
    NvVarRec* results = nullptr;
    const int32_t ran = RPCExecWArgsVarRec(module_, kServerName, proc_, args_, 1, &results, 300000, 0);
    nvheap::ReleaseValues(&results);
    return ran != 0;
  }

 private:
  static constexpr unsigned char kServerName[] = {8, 'R', 'E', 'L', 'A', 'Y', 'H', 'U', 'B'};
  void* module_ = nullptr;
  unsigned char proc_[256] = {};
  NvVarRec args_[2] = {};
};

// The three round trips in one run, in interleaved batches whose order turns from round to round, so that the ratios
// compare figures of the same moments on a shared machine: the raw TCP round trip (the baseline), the bare kernel
// call, and GetReport. Counters per case: the median and 99th percentile of one round trip and the process's
// processor time per round trip (all threads, the servers' included), the latter cases also as ratios to the raw
// figures; and what GetReport costs beyond the kernel call it makes, in latency and processor time.
void BM_RoundTrips(benchmark::State& state) {
  const ServerHalf server;
  if (!server.server) return state.SkipWithError("no server");
  LoadedMonitor monitor(kStation, NvServerPort(server.server));
  if (monitor.Error()) return state.SkipWithError(monitor.Error());
  KernelCaller kernel;
  RawTcpPair raw(RequestBytes(), ReplyBytes());
  constexpr int kCases = 3, kBatch = 500;
  const char* const names[kCases] = {"raw", "kernel", "report"};
  std::vector<double> samples[kCases];
  double cpu[kCases] = {};
  const auto once = [&](int which) {
    if (which == 0) return raw.Once();
    if (which == 1) return kernel.Once();
    return monitor.Report() == 0;
  };
  int rounds = 0;
  for (auto _ : state) {
    for (int k = 0; k < kCases; ++k) {
      const int which = (rounds + k) % kCases;
      const CpuMeter meter;
      for (int i = 0; i < kBatch; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!once(which)) return state.SkipWithError((std::string(names[which]) + " round trip failed").c_str());
        samples[which].push_back(MicrosSince(start));
      }
      cpu[which] += meter.PerIteration(kBatch);
    }
    ++rounds;
  }
  Figures f[kCases];
  for (int which = 0; which < kCases; ++which) {
    f[which] = Summarise(samples[which], cpu[which] / rounds);
    state.counters[std::string(names[which]) + "_median_us"] = f[which].median;
    state.counters[std::string(names[which]) + "_p99_us"] = f[which].p99;
    state.counters[std::string(names[which]) + "_cpu_us"] = f[which].cpu;
  }
  gRaw = f[0];
  for (int which = 1; which < kCases; ++which) {
    state.counters[std::string(names[which]) + "_median_ratio"] = f[which].median / f[0].median;
    state.counters[std::string(names[which]) + "_p99_ratio"] = f[which].p99 / f[0].p99;
    state.counters[std::string(names[which]) + "_cpu_ratio"] = f[which].cpu / f[0].cpu;
  }
  state.counters["report_beyond_kernel_us"] = f[2].median - f[1].median;
  state.counters["report_cpu_beyond_kernel_us"] = f[2].cpu - f[1].cpu;
}
BENCHMARK(BM_RoundTrips)->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);

// A connected monitor that gets no requests: its threads must sleep. Reports the process's processor time as a
// share of the wall-clock time, in percent.
void BM_IdleConnectedMonitor(benchmark::State& state) {
  const ServerHalf server;
  if (!server.server) return state.SkipWithError("no server");
  LoadedMonitor monitor(kStation, NvServerPort(server.server));
  if (monitor.Error()) return state.SkipWithError(monitor.Error());
  const CpuMeter cpu;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) std::this_thread::sleep_for(std::chrono::seconds(2));
  const double wallMicros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  state.counters["idle_cpu_percent"] = 100 * cpu.PerIteration(1) / wallMicros;
}
BENCHMARK(BM_IdleConnectedMonitor)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
