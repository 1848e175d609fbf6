// TForm: a top-level control: its own window on the screen, the control that holds the focus among its children
// (ActiveControl, kept as the focus moves), focus moves by the dialog keys (Tab and the right and down arrows to the
// next tab stop in tab order, Shift+Tab and the left and up arrows to the one before, from the first or the last
// when no control has the focus), and the active form of the process (the form last activated). A form is created
// hidden; Show makes it visible and active.
#pragma once

#include <vector>

#include "platform/ui/customcontrol.h"

namespace ui {

class TForm : public TCustomControl {
  ORB_CLASS(TForm, TCustomControl)
  ORB_MESSAGES(TForm)

 public:
  explicit TForm(classes::TComponent* owner = nullptr);
  ~TForm() override;

  void Show();
  void Hide() { SetVisible(false); }
  // Frees the form from the event loop once the current message is done (CM_RELEASE).
  void Release();

  // The control with the focus among the form's children, or the one that gets it when the form is activated.
  TWinControl* ActiveControl() const { return activeControl_; }
  // Focuses the control when the form is active, else keeps it for the form's activation. Null: none.
  void SetActiveControl(TWinControl* control);
  // Gives the focus to a control of this form.
  void FocusControl(TWinControl* control);
  // Told by a control that got the focus: CM_EXIT to the old active control and its parents below the one they share
  // with the new one, then CM_ENTER from that shared parent down to the new control; ActiveControl follows.
  void SetFocusedControl(TWinControl* control);
  // A control that goes away (or loses its window) stops being the active control.
  void DefocusControl(TWinControl* control);

 protected:
  void WMActivate(TMessage& m);
  void CMDialogKey(TMessage& m);
  void CMRelease(TMessage& m);

 private:
  TWinControl* activeControl_ = nullptr;
  TWinControl* focusedControl_ = nullptr;
};

// The form last activated, or null.
TForm* ActiveForm();
// Every form in creation order.
const std::vector<TForm*>& Forms();

// The window platform's unload step, once every form and window is gone: frees the message tables built so far and
// the state of the screen and its windows.
void ReleaseWindowPlatform();

}  // namespace ui
