// TCustomControl: a windowed control that paints itself. Its canvas is its window's canvas (client coordinates,
// held to what shows; during a paint to what is being painted); Paint draws the control, the base fills it with
// its colour.
#pragma once

#include "platform/gfx/canvas.h"
#include "platform/ui/wincontrol.h"

namespace ui {

class TCustomControl : public TWinControl {
  ORB_CLASS(TCustomControl, TWinControl)
  ORB_MESSAGES(TCustomControl)

 public:
  explicit TCustomControl(classes::TComponent* owner = nullptr);

  // The window's canvas; without a window a canvas that draws nothing.
  gfx::TCanvas& Canvas() const { return GetWindowCanvas(Handle()); }

 protected:
  // Draws the control on Canvas(). The base fills the client area with the colour.
  virtual void Paint();
  void WMPaint(TMessage& m);
};

}  // namespace ui
