#include "components/components_testing.h"

#include <algorithm>

#include "platform/ui/window.h"

namespace components::testing {

TTargetForm::TTargetForm() = default;

void TTargetForm::WndProc(ui::TMessage& m) {
  if (m.Msg == GM_GETTARGET) {
    ++questions;
    if (m.WParam) asked = *reinterpret_cast<const ui::TMessage*>(m.WParam);
    ui::TWinControl* to = choose ? choose(asked) : target;
    m.Result = to && to->HandleAllocated() ? to->Handle() : 0;
    return;
  }
  const bool library = m.Msg >= GM_BASE && m.Msg < GM_ROUTED_END;
  if (library || m.Msg == ui::CN_KEYDOWN) received.push_back(m);
  TForm::WndProc(m);
  if (library && m.Result == 0) m.Result = answer;
}

int TTargetForm::Count(uint32_t msg) const {
  return static_cast<int>(std::count_if(received.begin(), received.end(), [msg](const ui::TMessage& m) {
    return m.Msg == msg;
  }));
}

gfx::TColor PixelAt(const ui::TControl& control, int32_t x, int32_t y) {
  gfx::TPoint p = control.ClientToScreen({x, y});
  return ui::ScreenBitmap().Pixel(p.x, p.y);
}

}  // namespace components::testing
