// What the monitor benchmark reports per round trip or hand-over: median and 99th percentile of the measured
// samples, and the processor time the whole process spent per iteration (all threads, a server's included), each
// also as a ratio to the raw TCP round trip measured first in the same run.
#pragma once

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace monitorbench {

struct Figures {
  double median = 0, p99 = 0, cpu = 0;
};
// The raw TCP round trip's figures, once it has run.
inline Figures gRaw;

// Processor time of the whole process so far, in microseconds.
inline double ProcessCpuMicros() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto micros = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
  return micros(usage.ru_utime) + micros(usage.ru_stime);
}

// Counts the process's processor time per iteration from its construction.
struct CpuMeter {
  double start = ProcessCpuMicros();
  double PerIteration(size_t iterations) const {
    return iterations ? (ProcessCpuMicros() - start) / static_cast<double>(iterations) : 0;
  }
};

inline double MicrosSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// The median and 99th percentile of the samples (sorted in place), with the processor time given.
inline Figures Summarise(std::vector<double>& samples, double cpuPerIteration) {
  std::sort(samples.begin(), samples.end());
  Figures f;
  if (!samples.empty()) {
    f.median = samples[samples.size() / 2];
    f.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
  }
  f.cpu = cpuPerIteration;
  return f;
}

// Sets the counters; `baseline`: these are the raw round trip's figures, kept for the ratios of the others.
inline void Report(benchmark::State& state, std::vector<double>& samples, double cpuPerIteration, bool baseline) {
  const Figures f = Summarise(samples, cpuPerIteration);
  state.counters["cpu_us"] = f.cpu;
  state.counters["median_us"] = f.median;
  state.counters["p99_us"] = f.p99;
  if (baseline) {
    gRaw = f;
  } else if (gRaw.median > 0 && gRaw.cpu > 0) {
    state.counters["median_ratio"] = f.median / gRaw.median;
    state.counters["p99_ratio"] = f.p99 / gRaw.p99;
    state.counters["cpu_ratio"] = f.cpu / gRaw.cpu;
  }
}

}  // namespace monitorbench
