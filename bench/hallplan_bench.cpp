// DrawHallPlan from payload to both files: a 1920x1080 plan (the picture as relayhub draws it, 200 tables) with 200
// labels of every font kind and placement, against libjpeg alone encoding the same picture at quality 60 on one
// thread (jpeg_baseline.h), in turn in the same run. BM_DrawHallPlan reports the ratio of the medians as
// "x_bare_encode" as a host runs it (the JPEG compressed by several threads; goal: at most 1.3), and as
// "x_bare_encode_1cpu" with DrawHallPlan and the baseline both held to one processor. The steps beside it show where
// the time goes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Standart/comprw.h"
#include "Standart/netreader.h"
#include "bench/hallplan_sample.h"
#include "bench/jpeg_baseline.h"
#include "monitor/hallplan.h"
#include "monitor/hallplanitems.h"
#include "monitor/hallplanpayload.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/jpeg.h"
#include "platform/rtl/filesystem.h"
#include "rpc/varrec.h"

namespace {

// Files in the temporary folder TMPDIR names.
const std::string kFolder = (rtl::TemporaryFolder() + "orb_hallplan_bench_").ToStd();
const std::string kBase = kFolder + "plan1";

struct Plan {
  std::string payload;
  std::string bmp;
  std::string items;
};

const Plan& SamplePlan() {
  static const Plan* plan = [] {
    auto* p = new Plan;
    bench::HallPlanSample sample = bench::MakeHallPlanSample();
    p->bmp = std::move(sample.bmp);
    p->items = std::move(sample.items);
    p->payload = monitor::FrameHallPlanPayload(p->items, p->bmp);
    return p;
  }();
  return *plan;
}

gfx::TBitmap DecodedPicture() {
  rtl::TViewStream stream(SamplePlan().bmp);  // as DrawHallPlan reads the payload's picture
  gfx::TBitmap picture;
  picture.LoadFromStream(stream);
  return picture;
}

// A monitor context as ReportProc leaves it after the remote call: kind 14, plan 1, number 1, the folder, and a
// payload of its own, as the kernel hands each request a text of its own (DrawHallPlan takes it and draws in it).
struct Context {
  monitor::TMonParam param;
  Context() {
    param.ConfigFile = "/etc/orbelin/plan.ini";
    param.Args.SetLength(4);
    param.Args[0] = rpc::MakeInteger(14);
    param.Args[1] = rpc::MakeInteger(1);
    param.Args[2] = rpc::MakeInteger(1);
    param.Args[3] = rpc::MakeText(kFolder);
    Receive();
  }
  // The next request's payload, made before the drawing is timed.
  void Receive() { param.ResultText = rtl::AnsiString(SamplePlan().payload); }
  void Draw() {
    if (monitor::DrawHallPlan(param).IsEmpty()) std::abort();
  }
};

void BareEncode(const gfx::TBitmap& picture) { orbbench::BareJpegEncode(picture, kFolder + "bare.jpg"); }

void BM_BareJpegEncode(benchmark::State& state) {
  const gfx::TBitmap picture = DecodedPicture();
  for (auto _ : state) BareEncode(picture);
}
BENCHMARK(BM_BareJpegEncode)->Unit(benchmark::kMillisecond);

void BM_DrawHallPlan(benchmark::State& state) {
  Context context;
  context.Draw();  // faces and glyphs are cached by the first run, as in a long-lived library
  const gfx::TBitmap picture = DecodedPicture();
  for (auto _ : state) {
    state.PauseTiming();
    context.Receive();
    state.ResumeTiming();
    context.Draw();
  }
  double bare = 0;
  auto draw = [&] { context.Draw(); };
  auto baseline = [&] { BareEncode(picture); };
  auto receive = [&] { context.Receive(); };
  state.counters["x_bare_encode"] = orbbench::MedianRatio(draw, baseline, false, bare, receive);
  state.counters["bare_encode_ms"] = bare * 1e3;
  state.counters["x_bare_encode_1cpu"] = orbbench::MedianRatio(draw, baseline, true, bare, receive);
}
BENCHMARK(BM_DrawHallPlan)->Unit(benchmark::kMillisecond);

// The steps of DrawHallPlan one by one.
void BM_StepLoadBmp(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DecodedPicture());
}
BENCHMARK(BM_StepLoadBmp)->Unit(benchmark::kMillisecond);

void BM_StepReadItems(benchmark::State& state) {
  const std::string& text = SamplePlan().items;
  for (auto _ : state) {
    monitor::THallPlanItems items;
    standart::ReadObjectFromText(&items, text);
    benchmark::DoNotOptimize(items.Count());
  }
}
BENCHMARK(BM_StepReadItems)->Unit(benchmark::kMillisecond);

void BM_StepDrawLabels(benchmark::State& state) {
  gfx::TBitmap picture = DecodedPicture();
  monitor::THallPlanItems items;
  standart::ReadObjectFromText(&items, SamplePlan().items);
  for (auto _ : state)
    for (int32_t i = 0; i < items.Count(); ++i) monitor::DrawHallPlanLabel(picture.Canvas(), monitor::LabelOf(*items.Items(i)));
}
BENCHMARK(BM_StepDrawLabels)->Unit(benchmark::kMillisecond);

// Saving as DrawHallPlan saves: the previous file removed first. BM_StepReplaceBmp shows what replacing it costs.
void BM_StepSaveBmp(benchmark::State& state) {
  const gfx::TBitmap picture = DecodedPicture();
  const rtl::AnsiString path(kBase + ".bmp");
  for (auto _ : state) {
    ::unlink(rtl::ToFileSystemPath(path.View()).c_str());
    picture.SaveToFile(path);
  }
}
BENCHMARK(BM_StepSaveBmp)->Unit(benchmark::kMillisecond);

void BM_StepReplaceBmp(benchmark::State& state) {
  const gfx::TBitmap picture = DecodedPicture();
  for (auto _ : state) picture.SaveToFile(rtl::AnsiString(kBase + ".bmp"));
}
BENCHMARK(BM_StepReplaceBmp)->Unit(benchmark::kMillisecond);

void BM_StepSaveJpeg(benchmark::State& state) {
  const gfx::TBitmap picture = DecodedPicture();
  const rtl::AnsiString path(kBase + ".jpg");
  for (auto _ : state) {
    gfx::TJPEGImage jpeg;
    jpeg.Assign(picture);
    jpeg.SetCompressionQuality(60);
    ::unlink(rtl::ToFileSystemPath(path.View()).c_str());
    jpeg.SaveToFile(path);
  }
}
BENCHMARK(BM_StepSaveJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  standart::LoadCompRW();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  standart::UnloadCompRW();
  return 0;
}
