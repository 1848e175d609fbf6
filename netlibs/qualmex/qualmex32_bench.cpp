// Cost of pointing the log at the same file on every request, against opening and closing that file each time,
// and the cost of one logged record.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include "netlibs/qualmex/qualmex_test_support.h"

namespace qualmex::testing {
namespace {

void BM_BaselineOpenCloseLogFile(benchmark::State& state) {
  TempFolder folder;
  const std::string log = folder.File("bench.log");
  for (auto _ : state) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    benchmark::DoNotOptimize(fd);
    close(fd);
  }
}
BENCHMARK(BM_BaselineOpenCloseLogFile);

void BM_SetLogFileInfoSamePath(benchmark::State& state) {
  TempFolder folder;
  const std::vector<unsigned char> path = ShortPath(folder.File("bench.log"));
  for (auto _ : state) benchmark::DoNotOptimize(SetLogFileInfo(0, path.data(), 1048576, 65536));
}
BENCHMARK(BM_SetLogFileInfoSamePath);

void BM_ProcessErrorRecLogged(benchmark::State& state) {
  TempFolder folder;
  PointLog(folder.File("bench.log"));
  const Record r = MakeRecord(RecordFields{}.Code(331).Message("Can not read such VarRec type 99").OsError(2));
  uint8_t flag = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ProcessErrorRec(r.data(), &flag, 0));
}
BENCHMARK(BM_ProcessErrorRecLogged);

}  // namespace
}  // namespace qualmex::testing
