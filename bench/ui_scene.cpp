/*
 * Builds the form that the repaint benchmarks share and marks it for painting. The constructor
 * sets the screen size, adds the cells, shows the form and runs the event loop, so a caller's
 * first invalidation meets a form already shown.
 */
#include "bench/ui_scene.h"

#include "platform/gfx/canvas.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/window.h"

namespace bench {

TCell::TCell(ui::TWinControl* parent, ui::TRect bounds, ui::TColor color) : ui::TCustomControl(parent) {
  SetControlStyle({ui::csOpaque});
  SetBoundsRect(bounds);
  SetColor(color);
  SetParent(parent);
}

void TCell::Paint() {
  gfx::TCanvas& c = Canvas();
  c.Brush().Style = gfx::TBrushStyle::bsSolid;
  c.Brush().Color = Color();
  c.FillRect({0, 0, Width(), Height()});
  c.Brush().Color = gfx::clBlack;
  c.FrameRect({0, 0, Width(), Height()});
  c.Brush().Style = gfx::TBrushStyle::bsClear;
  c.TextOut(4, 4, "12");
}

TRepaintScene::TRepaintScene() {
  ui::SetScreenSize(1024, 768);
  form.SetBounds(0, 0, 1024, 768);
  // Twenty columns by ten rows. The last cell ends at 19 * 51 + 2 + 48 = 1019 across and 9 * 76 +
  // 2 + 72 = 758 down, inside the form.
  for (int i = 0; i < 200; ++i) {
    const int col = i % 20, row = i / 20;
    cells.push_back(new TCell(&form, gfx::Bounds(col * 51 + 2, row * 76 + 2, 48, 72),
                              gfx::RGB(static_cast<uint8_t>(col * 12), static_cast<uint8_t>(row * 25), 200)));
  }
  form.Show();
  ui::ProcessAllMessages();
}

void TRepaintScene::InvalidateAll() {
  form.Invalidate();
  for (TCell* c : cells) c->Invalidate();
}

}  // namespace bench
