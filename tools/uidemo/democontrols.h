// The demo's controls: a tile that counts its clicks and shows the focus, and a text box that takes typed
// characters with a caret. Plain custom controls of the window platform.
#pragma once

#include "platform/ui/customcontrol.h"

namespace uidemo {

class TTile : public ui::TCustomControl {
  ORB_CLASS(TTile, ui::TCustomControl)
  ORB_MESSAGES(TTile)

 public:
  TTile(ui::TWinControl* parent, const char* caption, ui::TRect bounds, ui::TColor color);
  int Clicks() const { return clicks_; }

 protected:
  void Paint() override;
  void Click() override;
  void CMFocus(ui::TMessage& m);
  void CNKeyDown(ui::TMessage& m);

 private:
  int clicks_ = 0;
};

class TTextBox : public ui::TCustomControl {
  ORB_CLASS(TTextBox, ui::TCustomControl)
  ORB_MESSAGES(TTextBox)

 public:
  TTextBox(ui::TWinControl* parent, ui::TRect bounds);

 protected:
  void Paint() override;
  void WMChar(ui::TMessage& m);
  void WMSetFocus(ui::TMessage& m);
  void WMKillFocus(ui::TMessage& m);

 private:
  void PlaceCaret();
};

}  // namespace uidemo
