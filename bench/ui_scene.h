// The window platform's repaint scene, shared by bench/ui_bench.cpp (Google Benchmark, Linux) and
// bench/ui_repaint_bench.cpp (timed by itself, both systems): a 1024x768 form of 200 controls that each paint a
// face, a frame and a caption, as touch-screen buttons do, on a 1024x768 screen.
#pragma once

#include <vector>

#include "platform/ui/customcontrol.h"
#include "platform/ui/form.h"

namespace bench {

class TCell : public ui::TCustomControl {
  ORB_CLASS(TCell, ui::TCustomControl)

 public:
  TCell(ui::TWinControl* parent, ui::TRect bounds, ui::TColor color);

 protected:
  void Paint() override;
};

struct TRepaintScene {
  // Shown and painted once.
  TRepaintScene();
  // Everything marked for painting: the form and each control.
  void InvalidateAll();
  // The one small control that the one-control repaint marks.
  TCell& One() { return *cells[87]; }

  ui::TForm form;
  std::vector<TCell*> cells;
};

}  // namespace bench
