/*
 * Writes a bitmap as a JPEG directly through libjpeg, and times two callables against each other.
 * The two functions share no state: MedianRatio runs whatever steps it is given, and the pinning
 * class serves it alone. File trouble in the encoder ends the process, so a failed encode never
 * yields a timing.
 */
#include "bench/jpeg_baseline.h"

#include <jpeglib.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/rtl/filesystem.h"

namespace orbbench {
namespace {

// Keeps the calling thread on the processor it runs on while it lives (virtual processors of one machine differ
// in speed from moment to moment).
class PinnedToThisProcessor {
 public:
  PinnedToThisProcessor() {
    // Must be read before the mask is narrowed, since the destructor restores it.
    pthread_getaffinity_np(pthread_self(), sizeof(saved_), &saved_);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
  }
  ~PinnedToThisProcessor() { pthread_setaffinity_np(pthread_self(), sizeof(saved_), &saved_); }
  PinnedToThisProcessor(const PinnedToThisProcessor&) = delete;
  PinnedToThisProcessor& operator=(const PinnedToThisProcessor&) = delete;

 private:
  cpu_set_t saved_;
};

}  // namespace

void BareJpegEncode(const gfx::TBitmap& pixels, const std::string& path) {
  const std::string target = rtl::ToFileSystemPath(path);
  const std::string fresh = target + ".new";
  // The "x" mode below refuses an existing file, so a leftover must go first; having none is fine.
  std::remove(fresh.c_str());
  FILE* out = std::fopen(fresh.c_str(), "wbx");
  if (!out) std::abort();
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = static_cast<JDIMENSION>(pixels.Width());
  info.image_height = static_cast<JDIMENSION>(pixels.Height());
  info.input_components = 3;
  info.in_color_space = JCS_EXT_BGR;
  // Reads in_color_space, so that is set before; it also resets the quality, so jpeg_set_quality
  // comes after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 60, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.ScanLine(static_cast<int32_t>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Closing flushes the buffered bytes before the file takes the target's name.
  std::fclose(out);
  if (std::rename(fresh.c_str(), target.c_str()) != 0) std::abort();
}

double MedianRatio(const std::function<void()>& ours, const std::function<void()>& bare, bool oneProcessor,
                   double& bareSeconds, const std::function<void()>& prepare) {
  // Declared at function level so that the pin lasts through all runs.
  std::optional<PinnedToThisProcessor> pin;
  if (oneProcessor) pin.emplace();
  constexpr int kRuns = 31;
  std::vector<double> ourTimes, bareTimes;
  auto time = [](const std::function<void()>& step) {
    auto t0 = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  for (int i = 0; i < kRuns; ++i) {
    bareTimes.push_back(time(bare));
    if (prepare) prepare();
    ourTimes.push_back(time(ours));
  }
  std::sort(ourTimes.begin(), ourTimes.end());
  std::sort(bareTimes.begin(), bareTimes.end());
  // With 31 sorted times, index 15 has 15 on either side.
  bareSeconds = bareTimes[kRuns / 2];
  return ourTimes[kRuns / 2] / bareSeconds;
}

}  // namespace orbbench
