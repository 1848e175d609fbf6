// TWinControl: a control with a window. It holds child controls (in stacking order, the front-most last), lays out
// the aligned and anchored ones, takes the keyboard focus, and keeps the tab order of its children. Its window
// exists while it sits on a parent that has one (a form always has one) and is destroyed with it; the children's
// windows follow.
//
// WM_MOVE (LParam: the new left and top, as a mouse message carries a point) and WM_SIZE (LParam: the new width in
// the low 16 bits, the height in the high 16) tell a control that the system moved or sized its window, as a screen
// backend tells a top-level window: the control takes those bounds and lays out its children.
//
// Keys: the key notifications (CN_KEYDOWN and its kin) reach the focused control first; the base hands the dialog
// keys (Tab, the arrows, Enter, Escape) to the parent form as CM_DIALOGKEY, and a form moves the focus with them.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/window.h"

namespace ui {

class TWinControl : public TControl, public TWindowTarget {
  ORB_CLASS(TWinControl, TControl)
  ORB_MESSAGES(TWinControl)

 public:
  explicit TWinControl(classes::TComponent* owner = nullptr);
  // Destroys the child controls (the front-most first) and the window.
  ~TWinControl() override;

  // The window, or 0 while the control has none.
  HWND Handle() const { return handle_; }
  bool HandleAllocated() const { return handle_ != 0; }
  void WindowProc(TMessage& message) override { WndProc(message); }
  void DefaultHandler(TMessage& message) override;

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  // EListError "List index out of bounds (%d)" for a bad index.
  TControl* Controls(int index) const;
  // The front-most visible child whose bounds hold the client point, or null.
  TControl* ControlAtPos(TPoint p) const;

  // --- Focus and tab order ---
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool tabStop) { tabStop_ = tabStop; }
  // Place among the parent's children in tab order, from 0; -1 without a parent. Setting a place beyond the last
  // (or negative) makes it the last.
  int TabOrder() const;
  void SetTabOrder(int order);
  // Visible and enabled, and so is every parent up to its form (or top-level control).
  virtual bool CanFocus() const;
  bool Focused() const;
  // Gives the control the focus through its form. EInvalidOperation "Cannot focus a disabled or invisible window"
  // when it cannot take it.
  virtual void SetFocus();
  // Every windowed control below this one in tab order: each child, then its own children, depth first.
  void GetTabOrderList(std::vector<TWinControl*>& list) const;
  // The control after (or before) `current` in the tab order list that can take the focus, wrapping around; with
  // checkTabStop only those with TabStop, with checkParent only direct children. Null when none.
  TWinControl* FindNextControl(TWinControl* current, bool forward, bool checkTabStop, bool checkParent) const;
  void SelectNext(TWinControl* current, bool forward, bool checkTabStop);

  // --- Layout ---
  // Lays out the aligned children in the client rectangle (top, bottom, left, right, then client), each kind in
  // stacking order.
  void Realign();
  // Scales the control (ScaleBounds) and everything on it.
  void ScaleBy(int32_t divY, int32_t mulY, int32_t divX, int32_t mulX);

  bool Showing() const override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  void Invalidate() override;
  void Update() override;

  // Component trees: the child controls that `root` owns.
  void GetChildren(const std::function<void(classes::TComponent*)>& proc, classes::TComponent* root) override;
  void SetChildOrder(classes::TComponent* child, int order) override;

 protected:
  void WMPaint(TMessage& m);
  void WMEraseBkgnd(TMessage& m);
  void WMSetFocus(TMessage& m);
  void WMKillFocus(TMessage& m);
  void CNKeyDown(TMessage& m);
  void WMDestroy(TMessage& m);
  void WMMove(TMessage& m);
  void WMSize(TMessage& m);

  // A top-level control (a form) makes its window itself.
  void CreateTopLevelHandle();
  void BoundsChanged(const TRect& old) override;
  // Creates the window under the parent's one, then the children's windows.
  void CreateHandle();
  void DestroyHandle();
  // Sends CM_SHOWINGCHANGED to this control and every windowed child below it whose Showing changed.
  void UpdateShowing();

 private:
  friend class TControl;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  void ChildrenResized(gfx::TSize oldSize);

  HWND handle_ = 0;
  std::vector<TControl*> controls_;     // stacking order
  std::vector<TWinControl*> tabList_;   // tab order
  bool tabStop_ = false;
  int pendingTabOrder_ = -1;  // set before the control had a parent
  bool showing_ = false;
  bool aligning_ = false;
};

}  // namespace ui
