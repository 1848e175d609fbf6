// The hall plan picture's path through the graphics platform, step by step: a 1920x1080 24-bit BMP decoded, 200
// labels drawn, the picture saved as BMP and as JPEG at quality 60. The baseline is libjpeg alone encoding the same
// pixels on one thread into a file handled as our saves handle theirs (a new file beside the target, renamed over
// it), so that both pay the same file system costs. Ratios of medians over the baseline's, measured in the same run:
//   BM_SaveJpegOneThread "x_bare_encode": our JPEG save with one compressor, one thread against one thread;
//   BM_WholeSequence "x_bare_encode": the whole sequence as a host runs it (JPEG compressed by several threads;
//   goal: at most 1.3), and "x_bare_encode_1t": the whole sequence with one compressor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/jpeg_baseline.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/jpeg.h"
#include "platform/rtl/filesystem.h"

namespace {

using namespace gfx;

constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr int kLabels = 200;

// Files in the temporary folder TMPDIR names.
std::string Scratch(const char* name) { return (rtl::TemporaryFolder() + "orb_gfx_bench_" + name).ToStd(); }

// A picture with smooth areas, edges and fine texture, as a floor plan photo or drawing has.
const rtl::TMemoryStream& SourceBmp() {
  static rtl::TMemoryStream* bmp = [] {
    TBitmap b(kWidth, kHeight);
    uint32_t noise = 12345;
    for (int32_t y = 0; y < kHeight; ++y) {
      uint8_t* row = b.ScanLine(y);
      for (int32_t x = 0; x < kWidth; ++x) {
        noise = noise * 1103515245 + 12345;
        int grain = static_cast<int>((noise >> 16) & 15) - 8;
        bool wall = (x % 240) < 6 || (y % 180) < 6;
        int base = wall ? 60 : 200 + (x * 40) / kWidth;
        row[x * 3] = static_cast<uint8_t>(std::clamp(base - 20 + grain, 0, 255));
        row[x * 3 + 1] = static_cast<uint8_t>(std::clamp(base + (y * 30) / kHeight + grain, 0, 255));
        row[x * 3 + 2] = static_cast<uint8_t>(std::clamp(base + grain, 0, 255));
      }
    }
    auto* m = new rtl::TMemoryStream;
    b.SaveToStream(*m);
    return m;
  }();
  return *bmp;
}

TBitmap Decode() {
  auto& m = const_cast<rtl::TMemoryStream&>(SourceBmp());
  m.SetPosition(0);
  TBitmap b;
  b.LoadFromStream(m);
  return b;
}

struct FontKind {
  const char* face;
  int points;
};
const FontKind kKinds[] = {{"Small Fonts", 5},    {"Small Fonts", 6},    {"Small Fonts", 7},   {"MS Sans Serif", 8},
                           {"MS Sans Serif", 10}, {"MS Sans Serif", 12}, {"MS Sans Serif", 14}, {"MS Sans Serif", 18},
                           {"MS Sans Serif", 24}, {"MS Sans Serif", 72}, {"Courier New", 10},  {"Courier NEW", 12},
                           {"Courier NEW", 15},   {"Courier New", 72}};

// Labels as a hall plan places them: measured, centred on their point or put beside their touch square.
void DrawLabels(TBitmap& b) {
  TCanvas& c = b.Canvas();
  c.Brush().Style = TBrushStyle::bsClear;
  for (int i = 0; i < kLabels; ++i) {
    const FontKind& kind = kKinds[i % 9 == 8 ? 9 + i % 5 : i % 9];
    TFont& f = c.Font();
    f.SetName(kind.face);
    f.SetSize(kind.points);
    f.SetBold(true);
    f.SetColor(RGB(static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 91), static_cast<uint8_t>(255 - i)));
    std::string text = (i % 2 ? "\xD1\xF2\xEE\xEB " : "Table ") + std::to_string(i + 1);
    TSize e = c.TextExtent(text);
    int32_t x = 40 + (i % 20) * 92, y = 40 + (i / 20) * 100, range = 12;
    x -= (e.cx + 1) / 2, y -= (e.cy + 1) / 2;
    switch (i % 5) {
      case 1: x -= range + e.cx / 2; break;
      case 2: x += range + e.cx / 2; break;
      case 3: y -= range + e.cy / 2; break;
      case 4: y += range + e.cy / 2; break;
    }
    c.TextOut(x, y, text);
  }
}

void SaveJpeg(const TBitmap& b, int threads) {
  TJPEGImage jpeg;
  jpeg.Assign(b);
  jpeg.SetCompressionQuality(60);
  jpeg.SetEncodeThreads(threads);
  jpeg.SaveToFile(rtl::AnsiString(Scratch(threads == 1 ? "plan1.jpg" : "plan.jpg")));
}
void SaveJpegOneThread(const TBitmap& b) { SaveJpeg(b, 1); }

void BareEncode(const TBitmap& b) { orbbench::BareJpegEncode(b, Scratch("bare.jpg")); }

void BM_BareJpegEncode(benchmark::State& state) {
  TBitmap b = Decode();
  for (auto _ : state) BareEncode(b);
}
BENCHMARK(BM_BareJpegEncode)->Unit(benchmark::kMillisecond);

void BM_DecodeBmp(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Decode());
}
BENCHMARK(BM_DecodeBmp)->Unit(benchmark::kMillisecond);

void BM_DrawLabels(benchmark::State& state) {
  TBitmap b = Decode();
  for (auto _ : state) DrawLabels(b);
}
BENCHMARK(BM_DrawLabels)->Unit(benchmark::kMillisecond);

void BM_SaveBmp(benchmark::State& state) {
  TBitmap b = Decode();
  for (auto _ : state) b.SaveToFile(rtl::AnsiString(Scratch("plan.bmp")));
}
BENCHMARK(BM_SaveBmp)->Unit(benchmark::kMillisecond);

// Ours over the bare encode of the same pixels (jpeg_baseline.h).
double MedianRatio(void (*ours)(const TBitmap&), const TBitmap& b, bool oneThread, double& bareSeconds) {
  return orbbench::MedianRatio([&] { ours(b); }, [&] { BareEncode(b); }, oneThread, bareSeconds);
}

void BM_SaveJpeg(benchmark::State& state) {
  TBitmap b = Decode();
  for (auto _ : state) SaveJpeg(b, 0);
}
BENCHMARK(BM_SaveJpeg)->Unit(benchmark::kMillisecond);

// One compressor against the bare encode: both on one thread.
void BM_SaveJpegOneThread(benchmark::State& state) {
  TBitmap b = Decode();
  for (auto _ : state) SaveJpegOneThread(b);
  double bare = 0;
  state.counters["x_bare_encode"] = MedianRatio(SaveJpegOneThread, b, true, bare);
  state.counters["bare_encode_ms"] = bare * 1e3;
}
BENCHMARK(BM_SaveJpegOneThread)->Unit(benchmark::kMillisecond);

void WholeSequence(int threads) {
  TBitmap b = Decode();
  DrawLabels(b);
  b.SaveToFile(rtl::AnsiString(Scratch("plan.bmp")));
  SaveJpeg(b, threads);
}
void WholeSequenceDefault(const TBitmap&) { WholeSequence(0); }
void WholeSequenceOneThread(const TBitmap&) { WholeSequence(1); }

void BM_WholeSequence(benchmark::State& state) {
  TBitmap pixels = Decode();
  WholeSequence(0);  // faces and glyphs are cached by the first run, as in a long-lived process
  for (auto _ : state) WholeSequence(0);
  double bare = 0;
  state.counters["x_bare_encode"] = MedianRatio(WholeSequenceDefault, pixels, false, bare);
  state.counters["x_bare_encode_1t"] = MedianRatio(WholeSequenceOneThread, pixels, true, bare);
  state.counters["bare_encode_ms"] = bare * 1e3;
}
BENCHMARK(BM_WholeSequence)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
