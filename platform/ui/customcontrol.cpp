/*
 * Answers WM_PAINT by calling the virtual Paint between BeginPaint and EndPaint, so a descendant
 * changes its look by overriding Paint alone.
 */
#include "platform/ui/customcontrol.h"

namespace ui {

TCustomControl::TCustomControl(classes::TComponent* owner) : TWinControl(owner) {}

void TCustomControl::DeclareMessages(MessageDeclarer<TCustomControl>& m) {
  m.Handle<&TCustomControl::WMPaint>(WM_PAINT);
}

void TCustomControl::Paint() {
  gfx::TCanvas& c = Canvas();
  c.Brush().Style = gfx::TBrushStyle::bsSolid;
  c.Brush().Color = ColorToRGB(Color());
  c.FillRect({0, 0, Width(), Height()});
}

void TCustomControl::WMPaint(TMessage&) {
  TPaintStruct ps;
  BeginPaint(Handle(), ps);
  try {
    Paint();
  } catch (...) {
    // Ends the paint on failure too, before the exception travels on.
    EndPaint(Handle(), ps);
    throw;
  }
  EndPaint(Handle(), ps);
}

}  // namespace ui
