// What a report costs the demo central server against what it costs the library, in one run: GetReport through the
// loaded library against relayhub as a child process (its sample database, its request log in a file), over a mix
// of every text report kind with sample arguments, in interleaved batches with a raw TCP round trip of the mix's
// mean sizes. Counters: the server's processor time per report (relayhub's whole process, read through its
// processor-time clock), the host's (this process: the library's client side and the host), the server's as a
// share of the host's, and the median latency of a report and of the raw round trip, with the ratios to the raw
// figures.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchhosts.h"
#include "bench/roundtrip_stats.h"

namespace monitorbench {
namespace {

// relayhub on a free loopback port with a fresh database in a temporary folder; stopped with SIGTERM at the end.
class RelayhubProcess {
 public:
  RelayhubProcess() {
    // A fresh folder in the temporary folder TMPDIR names.
    dir_ = rtl::ToFileSystemPath((rtl::TemporaryFolder() + "orbelin_relayhub_XXXXXX").View());
    if (!mkdtemp(dir_.data())) return;
    const std::string portFile = dir_ + "/port", db = dir_ + "/hub.db", log = dir_ + "/requests.log";
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 2) < 0) _exit(126);
      execl(RELAYHUB_PATH, RELAYHUB_PATH, "--host", "127.0.0.1", "--port", "0", "--port-file", portFile.c_str(),
            "--db", db.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int tries = 0; pid_ > 0 && tries < 6000 && port_ == 0; ++tries) {
      std::ifstream in(portFile);
      unsigned port = 0;
      if (in >> port) port_ = static_cast<uint16_t>(port);
      else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid_ > 0 && clock_getcpuclockid(pid_, &clock_) != 0) port_ = 0;
  }
  ~RelayhubProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    const std::string cleanup = "rm -rf '" + dir_ + "'";
    if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir_.c_str());
  }
  RelayhubProcess(const RelayhubProcess&) = delete;
  RelayhubProcess& operator=(const RelayhubProcess&) = delete;

  uint16_t Port() const { return port_; }
  // The server's processor time so far, in microseconds.
  double CpuMicros() const {
    timespec t{};
    clock_gettime(clock_, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  uint16_t port_ = 0;
  clockid_t clock_{};
};

// Every kind that answers a text, with arguments of the sample restaurant (tools/relayhub/REPORTS.md); not the hall
// plan, which the library draws, nor the message, which the server stores.
struct Request {
  uint8_t kind;
  std::initializer_list<int32_t> args;
};
const Request kMix[] = {
    {ORB_RK_CASH_DATE, {}},        {ORB_RK_PERIOD, {1}},       {ORB_RK_ORDERS, {1}},         {ORB_RK_BALANCE, {1}},
    {ORB_RK_OPEN_SUM, {3}},        {ORB_RK_WT_SUM, {1}},       {ORB_RK_DISHES, {1}},         {ORB_RK_MONEY, {1}},
    {ORB_RK_PRINT_SERV, {}},       {ORB_RK_ORDER, {1}},        {ORB_RK_CHECK_LIST, {1}},     {ORB_RK_CHECK, {1}},
    {ORB_RK_PLAN, {1}},            {ORB_RK_HALL_PLANS, {}},    {ORB_RK_HALL_TABLES, {1}},    {ORB_RK_PERSONAL, {}},
    {ORB_RK_REG_PERSONAL, {3}},    {ORB_RK_GET_CHARSET, {}},   {ORB_RK_REPORT_BY_TYPE, {1, 1}},
    {ORB_RK_HALL_TBL_POS_ARRAY, {1}}, {ORB_RK_HALL_TBL_POS_BIN_ARRAY, {2}}, {ORB_RK_HALL_PLAN_ID, {21}},
};
constexpr size_t kMixSize = sizeof kMix / sizeof kMix[0];

void BM_RelayhubReports(benchmark::State& state) {
  RelayhubProcess hub;
  if (hub.Port() == 0) return state.SkipWithError("relayhub did not start");
  LoadedMonitor monitor("Bench", hub.Port());
  if (monitor.Error()) return state.SkipWithError(monitor.Error());
  std::vector<OrbVarRec*> args;
  size_t replyBytes = 0;
  for (const Request& r : kMix) {
    args.push_back(r.args.size() ? monitor.Args(r.args) : nullptr);
    if (monitor.Report(r.kind, args.back()) != (r.kind == ORB_RK_HALL_TBL_POS_BIN_ARRAY ? 6 : 0))
      return state.SkipWithError("a report of the mix failed");
    replyBytes += std::strlen(monitor.Text());
  }
  // The kernel's request of a report with one argument, and the mix's mean reply.
  RawTcpPair raw(48, 16 + 10 + replyBytes / kMixSize);

  constexpr int kBatch = 2 * static_cast<int>(kMixSize) * 10;
  std::vector<double> rawSamples, reportSamples;
  double rawCpu = 0, hostCpu = 0, serverCpu = 0;
  int rounds = 0;
  for (auto _ : state) {
    {
      const CpuMeter meter;
      for (int i = 0; i < kBatch; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!raw.Once()) return state.SkipWithError("raw round trip failed");
        rawSamples.push_back(MicrosSince(start));
      }
      rawCpu += meter.PerIteration(kBatch);
    }
    const CpuMeter meter;
    const double serverStart = hub.CpuMicros();
    for (int i = 0; i < kBatch; ++i) {
      const Request& r = kMix[static_cast<size_t>(i) % kMixSize];
      const auto start = std::chrono::steady_clock::now();
      monitor.Report(r.kind, args[static_cast<size_t>(i) % kMixSize]);
      reportSamples.push_back(MicrosSince(start));
    }
    hostCpu += meter.PerIteration(kBatch);
    serverCpu += (hub.CpuMicros() - serverStart) / kBatch;
    ++rounds;
  }
  for (OrbVarRec* a : args) monitor.ReleaseArgs(a);
  const Figures rawFigures = Summarise(rawSamples, rawCpu / rounds);
  const Figures report = Summarise(reportSamples, hostCpu / rounds);
  const double server = serverCpu / rounds;
  state.counters["raw_median_us"] = rawFigures.median;
  state.counters["raw_cpu_us"] = rawFigures.cpu;
  state.counters["report_median_us"] = report.median;
  state.counters["report_median_ratio"] = report.median / rawFigures.median;
  state.counters["host_cpu_us"] = report.cpu;
  state.counters["server_cpu_us"] = server;
  state.counters["server_cpu_ratio"] = server / rawFigures.cpu;
  state.counters["server_to_host_cpu"] = server / report.cpu;
}
BENCHMARK(BM_RelayhubReports)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace monitorbench
