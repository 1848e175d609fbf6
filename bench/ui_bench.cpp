// The window platform's costs.
//
// Repainting a 1024x768 form of 200 controls (bench/ui_scene.h): the whole form (every window invalidated), and one
// small control invalidated in it. Only what was invalidated is painted, so BM_SmallRepaint reports its time over the full
// repaint's, measured in the same run, as "x_full" (goal: under 0.02).
//
// A form of n touch-screen controls (panels, or buttons with a caption), read from a component stream, shown,
// painted and closed, for n of 1,000 to 10,000 (9,999: the most a component tree holds besides its form) laid out
// in a grid over the screen. Each run reports the microseconds per control ("us_per_control"); BM_FormGrowth
// reports, from the 1,000 and 10,000 runs of the same kind measured in this run, the exponent of the growth
// ("exponent": log(t10k / t1k) / log(n10k / n1k); 1 is linear, n log n gives about 1.12, the square 2) and the
// 10,000 run's seconds ("s_10k"; goal: under 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "Standart/comprw.h"
#include "bench/ui_scene.h"
#include "Standart/netreader.h"
#include "Standart/netwriter.h"
#include "components/buttons.h"
#include "components/panels.h"
#include "components/registration.h"
#include "platform/rtl/stream.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/form.h"

namespace {

using namespace ui;

bench::TRepaintScene& TheScene() {
  static bench::TRepaintScene* scene = new bench::TRepaintScene;  // lives to the end of the process
  return *scene;
}

double fullSeconds = 0;

void BM_FullRepaint(benchmark::State& state) {
  bench::TRepaintScene& s = TheScene();
  s.form.Show();
  auto start = std::chrono::steady_clock::now();
  int64_t n = 0;
  for (auto _ : state) {
    s.InvalidateAll();
    ProcessMessages();
    ++n;
  }
  fullSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

void BM_SmallRepaint(benchmark::State& state) {
  bench::TRepaintScene& s = TheScene();
  // Shown again: the benchmark library runs this more than once, and each run ends hiding the form.
  s.form.Show();
  ProcessAllMessages();
  bench::TCell* one = &s.One();
  auto start = std::chrono::steady_clock::now();
  int64_t n = 0;
  for (auto _ : state) {
    one->Invalidate();
    ProcessMessages();
    ++n;
  }
  double small = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
  if (fullSeconds > 0) state.counters["x_full"] = small / fullSeconds;
  s.form.Hide();
  ProcessAllMessages();
}
BENCHMARK(BM_SmallRepaint)->Unit(benchmark::kMicrosecond);

// --- Forms of many controls ---

// The host's form: nothing of its own in the stream but its children.
class TGridForm : public TForm {
  ORB_CLASS(TGridForm, TForm)

 public:
  TGridForm() { SetBounds(0, 0, 1024, 768); }
};

enum Kind { kPanels = 0, kButtons = 1 };
constexpr int kLargest = 9999;

// The stream of a form of n controls in a grid over the 1024 x 768 screen: named, in tab order, each kind with a
// face and a one-pixel border (buttons: a 3D face and a caption of their number).
std::string FormStream(Kind kind, int n) {
  static const bool loaded = [] {
    standart::LoadCompRW();
    components::LoadComponentLibrary();
    return true;
  }();
  (void)loaded;
  TGridForm form;
  const int cols = static_cast<int>(std::ceil(std::sqrt(n * 4.0 / 3.0)));
  const int rows = (n + cols - 1) / cols;
  const int w = 1024 / cols, h = 768 / rows;
  for (int i = 0; i < n; ++i) {
    const int x = i % cols * w, y = i / cols * h;
    components::TBasePanel* c;
    if (kind == kPanels) {
      auto* p = new components::TGPanel(&form);
      p->SetPanelStyle(components::ps3d);
      p->SetShadowWidth(1);
      c = p;
    } else {
      auto* b = new components::TGButton(&form);
      b->SetText(std::to_string(i % 100).c_str());
      c = b;
    }
    c->SetName(("C" + std::to_string(i)).c_str());
    c->SetBounds(x, y, w, h);
    c->SetBorderWidth(1);
    c->SetColor(gfx::RGB(static_cast<uint8_t>(x / 4), static_cast<uint8_t>(y / 3), 160));
    c->SetParent(&form);
  }
  rtl::TMemoryStream data;
  standart::WriteObject(&form, nullptr, data, "*");
  return std::string(reinterpret_cast<const char*>(data.Memory()), static_cast<size_t>(data.Size()));
}

std::map<std::pair<int, int>, double>& Seconds() {
  static std::map<std::pair<int, int>, double> seconds;
  return seconds;
}

void BM_Form(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  SetScreenSize(1024, 768);
  const std::string bytes = FormStream(kind, n);
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      rtl::TMemoryStream data;
      data.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
      data.SetPosition(0);
      TGridForm form;
      standart::ReadObject(&form, nullptr, data);
      form.Show();
      ProcessAllMessages();
    }
    ProcessAllMessages();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  const double seconds = total / static_cast<double>(runs);
  Seconds()[{kind, n}] = seconds;
  state.counters["us_per_control"] = seconds * 1e6 / n;
}
BENCHMARK(BM_Form)
    ->ArgNames({"buttons", "n"})
    ->ArgsProduct({{kPanels, kButtons}, {1000, 2000, 4000, kLargest}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

void BM_FormGrowth(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  for (auto _ : state) {
  }
  auto& s = Seconds();
  auto small = s.find({kind, 1000}), large = s.find({kind, kLargest});
  if (small == s.end() || large == s.end()) return;
  state.counters["exponent"] = std::log(large->second / small->second) / std::log(kLargest / 1000.0);
  state.counters["s_10k"] = large->second;
}
BENCHMARK(BM_FormGrowth)->ArgName("buttons")->Arg(kPanels)->Arg(kButtons)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
