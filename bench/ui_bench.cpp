// Repainting a 1024x768 form of 200 controls: the whole form (every window invalidated), and one small control
// invalidated in it. Only what was invalidated is painted, so BM_SmallRepaint reports its time over the full
// repaint's, measured in the same run, as "x_full" (goal: under 0.02).
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/ui/customcontrol.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/form.h"

namespace {

using namespace ui;

// A control that paints a face, a frame and a caption, as a touch-screen button does.
class TCell : public TCustomControl {
  ORB_CLASS(TCell, TCustomControl)

 public:
  TCell(TWinControl* parent, TRect bounds, TColor color) : TCustomControl(parent) {
    SetControlStyle({csOpaque});
    SetBoundsRect(bounds);
    SetColor(color);
    SetParent(parent);
  }

 protected:
  void Paint() override {
    gfx::TCanvas& c = Canvas();
    c.Brush().Style = gfx::TBrushStyle::bsSolid;
    c.Brush().Color = Color();
    c.FillRect({0, 0, Width(), Height()});
    c.Brush().Color = gfx::clBlack;
    c.FrameRect({0, 0, Width(), Height()});
    c.Brush().Style = gfx::TBrushStyle::bsClear;
    c.TextOut(4, 4, "12");
  }
};

struct Scene {
  TForm form;
  std::vector<TCell*> cells;
  Scene() {
    SetScreenSize(1024, 768);
    form.SetBounds(0, 0, 1024, 768);
    for (int i = 0; i < 200; ++i) {
      int col = i % 20, row = i / 20;
      cells.push_back(new TCell(&form, gfx::Bounds(col * 51 + 2, row * 76 + 2, 48, 72),
                                gfx::RGB(static_cast<uint8_t>(col * 12), static_cast<uint8_t>(row * 25), 200)));
    }
    form.Show();
    ProcessAllMessages();
  }
};

Scene& TheScene() {
  static Scene* scene = new Scene;
  return *scene;
}

double fullSeconds = 0;

void InvalidateAll(Scene& s) {
  s.form.Invalidate();
  for (TCell* c : s.cells) c->Invalidate();
}

void BM_FullRepaint(benchmark::State& state) {
  Scene& s = TheScene();
  auto start = std::chrono::steady_clock::now();
  int64_t n = 0;
  for (auto _ : state) {
    InvalidateAll(s);
    ProcessMessages();
    ++n;
  }
  fullSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

void BM_SmallRepaint(benchmark::State& state) {
  Scene& s = TheScene();
  TCell* one = s.cells[87];
  auto start = std::chrono::steady_clock::now();
  int64_t n = 0;
  for (auto _ : state) {
    one->Invalidate();
    ProcessMessages();
    ++n;
  }
  double small = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
  if (fullSeconds > 0) state.counters["x_full"] = small / fullSeconds;
}
BENCHMARK(BM_SmallRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
