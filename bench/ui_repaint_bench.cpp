// The repaint costs of bench/ui_bench timed by the program itself, so that the same measurement runs on both systems
// (Debian packages no MinGW build of Google Benchmark): the 1024x768 form of 200 controls (bench/ui_scene.h)
// repainted whole, and one small control of it, each as one pass of the event loop; on the headless screen, or with
// --screen shown on the system's screen as well (TSystemScreen: the X11 window on $DISPLAY, the form's own USER32
// window on Windows), whose presentation of what changed, and a pump of the system's input, are then part of each
// pass. Prints the medians of the batches, microseconds per repaint, and the one-control repaint over the full one:
//     full_us=<median> small_us=<median> x_full=<ratio>
//   ui_repaint_bench [--screen] [--batches N]
// bench/ui_wine_bench.py runs the Linux and the Windows program in turn, in one run, and compares them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "bench/ui_scene.h"
#include "platform/gfx/textengine.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/form.h"
#include "platform/ui/systemscreen.h"

namespace {

// The median, over `batches` batches of `batch` runs of `op`, of the seconds per run.
double Median(const std::function<void()>& op, int batches, int batch) {
  std::vector<double> perRun;
  for (int b = 0; b < batches; ++b) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < batch; ++i) op();
    perRun.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / batch);
  }
  std::sort(perRun.begin(), perRun.end());
  return perRun[perRun.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  bool onScreen = false;
  int batches = 15;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screen") == 0) {
      onScreen = true;
    } else if (std::strcmp(argv[i], "--batches") == 0 && i + 1 < argc) {
      batches = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: ui_repaint_bench [--screen] [--batches N]\n");
      return 2;
    }
  }
  int status = 0;
  try {
    bench::TRepaintScene scene;
    std::unique_ptr<ui::TSystemScreen> screen;
    if (onScreen) {
      screen = std::make_unique<ui::TSystemScreen>("ui_repaint_bench");
      ui::SetPresenter(screen.get());
      for (int i = 0; i < 20; ++i) {
        screen->PumpInput(10);
        ui::ProcessAllMessages();
      }
    }
    auto pass = [&] {
      ui::ProcessMessages();
      if (screen) screen->PumpInput(0);
    };
    // Once each before the measurement: the text engine's fonts and the system's first paint are made then.
    scene.InvalidateAll();
    pass();
    const double full = Median([&] { scene.InvalidateAll(), pass(); }, batches, 10);
    const double small = Median([&] { scene.One().Invalidate(), pass(); }, batches, 200);
    std::printf("full_us=%.1f small_us=%.2f x_full=%.4f\n", full * 1e6, small * 1e6, small / full);
    ui::SetPresenter(nullptr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ui_repaint_bench: %s\n", e.what());
    status = 1;
  }
  gfx::ReleaseTextEngine();
  return status;
}
