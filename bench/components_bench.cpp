// Repainting a 1024x768 form of 100 panels in full: with gradient faces (ps3dGrad, filled one band of a pixel at a
// time) against the same panels with solid faces (psNormal), measured in the same run. BM_GradientRepaint reports
// its time over the solid repaint's as "x_solid" (goal: at most 3).
#include <benchmark/benchmark.h>

#include <chrono>

#include "components/panels.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/form.h"

namespace {

using namespace components;

struct Scene {
  ui::TForm form;
  std::vector<TGPanel*> panels;
  Scene() {
    ui::SetScreenSize(1024, 768);
    form.SetBounds(0, 0, 1024, 768);
    for (int i = 0; i < 100; ++i) {
      int col = i % 10, row = i / 10;
      auto* p = new TGPanel(&form);
      p->SetBounds(col * 102 + 2, row * 76 + 2, 100, 74);
      p->SetColor(gfx::RGB(static_cast<uint8_t>(col * 25), static_cast<uint8_t>(row * 25), 160));
      p->SetBorderWidth(1);
      p->SetParent(&form);
      panels.push_back(p);
    }
    form.Show();
    ui::ProcessAllMessages();
  }
  void Style(TPanelStyle style) {
    for (TGPanel* p : panels) p->SetPanelStyle(style);
    ui::ProcessAllMessages();
  }
  void RepaintAll() {
    form.Invalidate();
    for (TGPanel* p : panels) p->Repaint();
    ui::ProcessMessages();
  }
};

Scene& TheScene() {
  static Scene* scene = new Scene;
  return *scene;
}

// Seconds per full repaint.
double Measure(benchmark::State& state, TPanelStyle style) {
  Scene& s = TheScene();
  s.Style(style);
  auto start = std::chrono::steady_clock::now();
  int64_t n = 0;
  for (auto _ : state) {
    s.RepaintAll();
    ++n;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(n);
}

double solidSeconds = 0;

void BM_SolidRepaint(benchmark::State& state) { solidSeconds = Measure(state, psNormal); }
BENCHMARK(BM_SolidRepaint)->Unit(benchmark::kMicrosecond);

void BM_GradientRepaint(benchmark::State& state) {
  double gradient = Measure(state, ps3dGrad);
  if (solidSeconds > 0) state.counters["x_solid"] = gradient / solidSeconds;
}
BENCHMARK(BM_GradientRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
