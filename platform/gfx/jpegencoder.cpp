#include "platform/gfx/jpegencoder.h"

#include <sched.h>

#include <algorithm>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "platform/gfx/jpegerror.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"

namespace gfx {

namespace jpegerror {
namespace {

[[noreturn]] void ErrorExit(j_common_ptr info) {
  auto* failure = reinterpret_cast<Failure*>(info->err);
  failure->code = info->err->msg_code;
  std::longjmp(failure->jump, 1);
}

void IgnoreMessage(j_common_ptr) {}

}  // namespace

void Install(Failure& failure) {
  jpeg_std_error(&failure.manager);
  failure.manager.error_exit = ErrorExit;
  failure.manager.output_message = IgnoreMessage;
}

void Raise(const Failure& failure) {
  if (failure.pending) std::rethrow_exception(failure.pending);
  throw rtl::EInvalidGraphic(rtl::Format(rtl::consts::kJpegError, {failure.code}));
}

}  // namespace jpegerror

namespace {

using jpegerror::Failure;

constexpr size_t kBufferBytes = 64 * 1024;
constexpr int kMaxThreads = 8;
constexpr uint64_t kParallelPixels = uint64_t{1} << 20;
constexpr int32_t kMcuRows = 16;  // 4:2:0 sampling: an MCU is 16 pixels high and wide
constexpr unsigned kMaxRestartInterval = 65535;

// The processors the calling thread may run on (the compressing threads inherit its set): on a process held to one
// processor, strips side by side would only take turns on it and cost their set-up and joining.
int ProcessorsToRunOn() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return static_cast<int>(std::thread::hardware_concurrency());
  return CPU_COUNT(&set);
}

// Destination: a buffer emptied into the stream.
struct StreamDestination {
  jpeg_destination_mgr manager;
  rtl::TStream* stream;
  Failure* failure;
  std::vector<JOCTET> buffer;
};

bool Flush(StreamDestination& dest, size_t count) noexcept {
  try {
    dest.stream->WriteBuffer(dest.buffer.data(), static_cast<int64_t>(count));
    return true;
  } catch (...) {
    dest.failure->pending = std::current_exception();
    return false;
  }
}

void InitDestination(j_compress_ptr info) {
  auto* dest = reinterpret_cast<StreamDestination*>(info->dest);
  dest->manager.next_output_byte = dest->buffer.data();
  dest->manager.free_in_buffer = dest->buffer.size();
}

boolean EmptyOutput(j_compress_ptr info) {
  auto* dest = reinterpret_cast<StreamDestination*>(info->dest);
  if (!Flush(*dest, dest->buffer.size())) std::longjmp(dest->failure->jump, 1);
  dest->manager.next_output_byte = dest->buffer.data();
  dest->manager.free_in_buffer = dest->buffer.size();
  return TRUE;
}

void TermDestination(j_compress_ptr info) {
  auto* dest = reinterpret_cast<StreamDestination*>(info->dest);
  if (!Flush(*dest, dest->buffer.size() - dest->manager.free_in_buffer)) std::longjmp(dest->failure->jump, 1);
}

// Destination: a growing memory block (for strips encoded side by side).
struct MemoryDestination {
  jpeg_destination_mgr manager;
  Failure* failure;
  std::vector<JOCTET> bytes;
};

bool Grow(MemoryDestination& dest) noexcept {
  try {
    dest.bytes.resize(std::max<size_t>(kBufferBytes, dest.bytes.size() * 2));
    return true;
  } catch (...) {
    dest.failure->pending = std::current_exception();
    return false;
  }
}

void InitMemory(j_compress_ptr info) {
  auto* dest = reinterpret_cast<MemoryDestination*>(info->dest);
  dest->manager.next_output_byte = dest->bytes.data();
  dest->manager.free_in_buffer = dest->bytes.size();
}

boolean EmptyMemory(j_compress_ptr info) {
  auto* dest = reinterpret_cast<MemoryDestination*>(info->dest);
  const size_t used = dest->bytes.size();  // libjpeg calls this only when the block is full
  if (!Grow(*dest)) std::longjmp(dest->failure->jump, 1);
  dest->manager.next_output_byte = dest->bytes.data() + used;
  dest->manager.free_in_buffer = dest->bytes.size() - used;
  return TRUE;
}

void TermMemory(j_compress_ptr info) {
  auto* dest = reinterpret_cast<MemoryDestination*>(info->dest);
  dest->bytes.resize(dest->bytes.size() - dest->manager.free_in_buffer);
}

struct Strip {
  int32_t top = 0;
  int32_t rows = 0;
};

// Compresses the rows of `strip` as one complete baseline JPEG file into `dest`; false after a libjpeg error or a
// failed write (the struct is destroyed either way).
bool Compress(Failure& failure, jpeg_destination_mgr* dest, const TBitmap& pixels, Strip strip, int quality,
              unsigned restartInterval) {
  jpeg_compress_struct info{};
  if (setjmp(failure.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  info.err = &failure.manager;
  jpeg_create_compress(&info);
  info.dest = dest;
  info.image_width = static_cast<JDIMENSION>(pixels.Width());
  info.image_height = static_cast<JDIMENSION>(strip.rows);
  const bool wide = pixels.PixelFormat() == TPixelFormat::pf32bit;
  info.input_components = wide ? 4 : 3;
  info.in_color_space = wide ? JCS_EXT_BGRX : JCS_EXT_BGR;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.restart_interval = restartInterval;
  jpeg_start_compress(&info, TRUE);
  JSAMPROW rows[kMcuRows];
  while (info.next_scanline < info.image_height) {
    JDIMENSION count = 0;
    for (; count < kMcuRows && info.next_scanline + count < info.image_height; ++count)
      rows[count] = const_cast<JSAMPROW>(pixels.ScanLine(strip.top + static_cast<int32_t>(info.next_scanline + count)));
    jpeg_write_scanlines(&info, rows, count);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// Where the frame header's height field and the entropy-coded data of a file written by Compress begin.
bool FindScan(const std::vector<JOCTET>& file, size_t& heightAt, size_t& dataAt) {
  size_t p = 2;  // after SOI
  heightAt = 0;
  while (p + 4 <= file.size() && file[p] == 0xFF) {
    const unsigned marker = file[p + 1];
    const size_t length = (size_t{file[p + 2]} << 8) | file[p + 3];
    if (marker == 0xC0) heightAt = p + 5;
    if (marker == 0xDA) {
      dataAt = p + 2 + length;
      return heightAt != 0 && dataAt + 2 <= file.size();
    }
    p += 2 + length;
  }
  return false;
}

// Strips of whole MCU rows, each one restart interval: the entropy coder starts afresh at every restart marker, so
// strips compressed side by side and joined with the markers give exactly the file one compressor would write with
// that restart interval.
void EncodeInStrips(const TBitmap& pixels, int quality, int threads, rtl::TStream& stream) {
  const int32_t mcuRows = (pixels.Height() + kMcuRows - 1) / kMcuRows;
  const unsigned mcusPerRow = static_cast<unsigned>((pixels.Width() + kMcuRows - 1) / kMcuRows);
  int32_t rowsPerStrip = (mcuRows + threads - 1) / threads;
  rowsPerStrip = std::max<int32_t>(1, std::min<int32_t>(rowsPerStrip, kMaxRestartInterval / mcusPerRow));
  const unsigned interval = static_cast<unsigned>(rowsPerStrip) * mcusPerRow;

  std::vector<Strip> strips;
  for (int32_t top = 0; top < pixels.Height(); top += rowsPerStrip * kMcuRows)
    strips.push_back({top, std::min(rowsPerStrip * kMcuRows, pixels.Height() - top)});
  const size_t n = strips.size();
  std::vector<Failure> failures(n);
  std::vector<MemoryDestination> outputs(n);
  std::vector<char> ok(n, 0);
  auto work = [&](size_t i) {
    jpegerror::Install(failures[i]);
    MemoryDestination& d = outputs[i];
    d.manager.init_destination = InitMemory;
    d.manager.empty_output_buffer = EmptyMemory;
    d.manager.term_destination = TermMemory;
    d.failure = &failures[i];
    try {
      d.bytes.resize(std::max<size_t>(kBufferBytes, static_cast<size_t>(pixels.Width()) * strips[i].rows / 4));
    } catch (...) {
      failures[i].pending = std::current_exception();
      return;
    }
    ok[i] = Compress(failures[i], &d.manager, pixels, strips[i], quality, interval);
  };
  std::vector<std::thread> helpers;
  helpers.reserve(n);  // no growth once threads run: a failed growth would drop joinable threads
  size_t next = 1;
  try {
    for (; next < n; ++next) helpers.emplace_back(work, next);
  } catch (const std::system_error&) {
    // No more threads to be had: the rest run here.
  }
  work(0);
  for (size_t i = next; i < n; ++i) work(i);
  for (std::thread& t : helpers) t.join();
  for (size_t i = 0; i < n; ++i)
    if (!ok[i]) jpegerror::Raise(failures[i]);

  // Joined: the first strip's headers with the whole height, each strip's data, a restart marker between strips.
  std::vector<size_t> dataAt(n), heightAt(n);
  for (size_t i = 0; i < n; ++i)
    if (!FindScan(outputs[i].bytes, heightAt[i], dataAt[i])) throw rtl::EInvalidGraphic(rtl::Format(rtl::consts::kJpegError, {0}));
  std::vector<JOCTET>& first = outputs[0].bytes;
  first[heightAt[0]] = static_cast<JOCTET>(pixels.Height() >> 8);
  first[heightAt[0] + 1] = static_cast<JOCTET>(pixels.Height());
  stream.WriteBuffer(first.data(), static_cast<int64_t>(first.size() - 2));
  for (size_t i = 1; i < n; ++i) {
    const JOCTET marker[2] = {0xFF, static_cast<JOCTET>(0xD0 + (i - 1) % 8)};
    stream.WriteBuffer(marker, 2);
    const std::vector<JOCTET>& b = outputs[i].bytes;
    stream.WriteBuffer(b.data() + dataAt[i], static_cast<int64_t>(b.size() - 2 - dataAt[i]));
  }
  const JOCTET end[2] = {0xFF, JPEG_EOI};
  stream.WriteBuffer(end, 2);
}

}  // namespace

int JpegEncodeThreads(const TBitmap& pixels, int setting) {
  if (setting > 0) return std::min(setting, kMaxThreads);
  if (static_cast<uint64_t>(pixels.Width()) * pixels.Height() < kParallelPixels) return 1;
  return std::clamp(ProcessorsToRunOn(), 1, kMaxThreads);
}

void EncodeJpeg(const TBitmap& pixels, int quality, int threads, rtl::TStream& stream) {
  const int32_t mcuRows = (pixels.Height() + kMcuRows - 1) / kMcuRows;
  // Strips only for sizes libjpeg itself accepts: the joined file's height is written past libjpeg's own checks.
  if (threads > 1 && mcuRows >= 2 && pixels.Width() <= JPEG_MAX_DIMENSION && pixels.Height() <= JPEG_MAX_DIMENSION) {
    EncodeInStrips(pixels, quality, threads, stream);
    return;
  }
  Failure failure;
  jpegerror::Install(failure);
  StreamDestination dest{};
  dest.manager.init_destination = InitDestination;
  dest.manager.empty_output_buffer = EmptyOutput;
  dest.manager.term_destination = TermDestination;
  dest.stream = &stream;
  dest.failure = &failure;
  dest.buffer.resize(kBufferBytes);
  if (!Compress(failure, &dest.manager, pixels, {0, pixels.Height()}, quality, 0)) jpegerror::Raise(failure);
}

}  // namespace gfx
