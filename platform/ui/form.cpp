#include "platform/ui/form.h"

#include <algorithm>

#include "platform/rtl/neverdestroyed.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/input.h"
#include "platform/ui/windowstate.h"

namespace ui {

namespace {
TForm* activeForm = nullptr;
// Forms leave the list from their destructors, whenever they run: the list outlives every exit handler. An empty
// list holds no memory.
std::vector<TForm*>& FormList() {
  static rtl::NeverDestroyed<std::vector<TForm*>> forms;
  return *forms;
}
}  // namespace

void ReleaseWindowPlatform() {
  ReleaseMessageMaps();
  detail::ReleaseWindowState();
}

TForm* ActiveForm() { return activeForm; }
const std::vector<TForm*>& Forms() { return FormList(); }

TForm::TForm(classes::TComponent* owner) : TCustomControl(owner) {
  SetControlStyle({csAcceptsControls, csOpaque});
  SetVisible(false);
  SetBounds(0, 0, 640, 480);
  CreateTopLevelHandle();
  FormList().push_back(this);
}

TForm::~TForm() {
  auto& forms = FormList();
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
  if (forms.empty()) std::vector<TForm*>().swap(forms);
  if (activeForm == this) activeForm = nullptr;
}

void TForm::DeclareMessages(MessageDeclarer<TForm>& m) {
  m.Handle<&TForm::WMActivate>(WM_ACTIVATE);
  m.Handle<&TForm::CMDialogKey>(CM_DIALOGKEY);
  m.Handle<&TForm::CMRelease>(CM_RELEASE);
}

void TForm::Show() {
  SetVisible(true);
  SetActiveWindow(Handle());
}

void TForm::Release() { PostMessage(Handle(), CM_RELEASE); }

void TForm::SetActiveControl(TWinControl* control) {
  if (control && (!ContainsControl(control) || control == static_cast<TControl*>(this))) return;
  activeControl_ = control;
  if (control && GetActiveWindow() == Handle() && control->CanFocus()) ui::SetFocus(control->Handle());
}

void TForm::FocusControl(TWinControl* control) {
  if (!control || !ContainsControl(control)) return;
  activeControl_ = control;
  ui::SetFocus(control->Handle());
}

void TForm::SetFocusedControl(TWinControl* control) {
  if (control == static_cast<TControl*>(this)) control = nullptr;
  if (control == focusedControl_) return;
  TWinControl* old = focusedControl_;
  focusedControl_ = control;
  if (control) activeControl_ = control;
  // Exit from the old control up to (not including) the parent it shares with the new one.
  TWinControl* shared = old;
  while (shared && !(control && shared->ContainsControl(control))) {
    shared->Perform(CM_EXIT);
    shared = shared->Parent();
    if (shared == static_cast<TControl*>(this)) shared = nullptr;
  }
  // Enter from below the shared parent down to the new control.
  std::vector<TWinControl*> chain;
  for (TWinControl* c = control; c && c != shared && c != static_cast<TControl*>(this); c = c->Parent())
    chain.push_back(c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Perform(CM_ENTER);
}

void TForm::DefocusControl(TWinControl* control) {
  if (activeControl_ && control->ContainsControl(activeControl_)) activeControl_ = nullptr;
  if (focusedControl_ && control->ContainsControl(focusedControl_)) {
    bool hadFocus = focusedControl_->Focused();
    focusedControl_ = nullptr;
    if (hadFocus && Handle()) ui::SetFocus(Handle());
  }
}

void TForm::WMActivate(TMessage& m) {
  if (m.WParam != 0) {
    activeForm = this;
    if (activeControl_ && activeControl_->CanFocus()) {
      ui::SetFocus(activeControl_->Handle());
    } else if (GetFocus() == 0 || GetTopLevel(GetFocus()) != Handle()) {
      ui::SetFocus(Handle());
    }
  }
  DefaultHandler(m);
}

void TForm::CMDialogKey(TMessage& m) {
  switch (m.WParam) {
    case VK_TAB:
      SelectNext(activeControl_, !KeyHeld(VK_SHIFT), true);
      m.Result = 1;
      break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      // As Tab and Shift+Tab: among the controls that take the focus from the keyboard, not onto a control that
      // merely could hold it (a caption, where it would not show).
      SelectNext(activeControl_, m.WParam == VK_RIGHT || m.WParam == VK_DOWN, true);
      m.Result = 1;
      break;
    default:
      DefaultHandler(m);
      break;
  }
}

void TForm::CMRelease(TMessage&) { delete this; }

}  // namespace ui

