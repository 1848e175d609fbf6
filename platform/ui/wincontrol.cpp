/*
 * Keeps a tree of controls and, once a parent has a window, a matching tree of system windows.
 * Children join through InsertControl and leave through RemoveControl, which also keep the tab
 * order, focus and alignment in step. Size changes run through BoundsChanged to the window and
 * then to the children, which are anchored or aligned anew. Messages for move, size, focus, erase
 * and keys come back from the window to the handlers named in DeclareMessages. A control may exist
 * without a handle, so code that touches the window tests for one first.
 */
#include "platform/ui/wincontrol.h"

#include <algorithm>

#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/ui/form.h"
#include "platform/ui/input.h"

namespace ui {

namespace {
constexpr const char* kCannotFocus = "Cannot focus a disabled or invisible window";

// The arrow keys have consecutive codes in the order left, up, right, down, so one range covers
// the four.
bool IsDialogKey(WPARAM key) {
  return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || (key >= VK_LEFT && key <= VK_DOWN);
}
}  // namespace

TWinControl::TWinControl(classes::TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // The form must let go of the focused control before it is destroyed; a form does not ask this
  // of itself.
  if (TForm* form = GetParentForm(this); form && form != static_cast<TControl*>(this)) form->DefocusControl(this);
  // Hidden first, so that the children go unseen and what the control covered is repainted once.
  if (handle_) ShowWindow(handle_, false);
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    // Clears the child's parent, so the child's own destructor does not try to leave this list
    // again.
    RemoveControl(c);
    delete c;
  }
  DestroyHandle();
  if (Parent()) Parent()->RemoveControl(this);
}

void TWinControl::DeclareMessages(MessageDeclarer<TWinControl>& m) {
  m.Handle<&TWinControl::WMPaint>(WM_PAINT);
  m.Handle<&TWinControl::WMEraseBkgnd>(WM_ERASEBKGND);
  m.Handle<&TWinControl::WMSetFocus>(WM_SETFOCUS);
  m.Handle<&TWinControl::WMKillFocus>(WM_KILLFOCUS);
  m.Handle<&TWinControl::CNKeyDown>(CN_KEYDOWN);
  m.Handle<&TWinControl::WMDestroy>(WM_DESTROY);
  m.Handle<&TWinControl::WMMove>(WM_MOVE);
  m.Handle<&TWinControl::WMSize>(WM_SIZE);
}

void TWinControl::DefaultHandler(TMessage& message) {
  // Without a window the message ends here, as happens to WM_DESTROY sent after DestroyHandle has
  // cleared the handle.
  if (handle_) DefWindowProc(handle_, message);
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) throw rtl::EListError(rtl::Format(rtl::consts::kListIndexError, {index}));
  return controls_[static_cast<size_t>(index)];
}

// Searches from the end because later controls lie on top. Disabled controls are found too; hidden
// ones are not.
TControl* TWinControl::ControlAtPos(TPoint p) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if ((*it)->Visible() && (*it)->BoundsRect().Contains(p.x, p.y)) return *it;
  return nullptr;
}

void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
  control->parent_ = this;
  if (auto* w = classes::As<TWinControl>(control)) {
    tabList_.push_back(w);
    // An order asked for before there was a parent is applied now that the control is in the tab
    // list, then forgotten.
    if (w->pendingTabOrder_ >= 0) w->SetTabOrder(w->pendingTabOrder_);
    w->pendingTabOrder_ = -1;
    // If this control has no window yet, the child's is made later by this control's CreateHandle.
    if (handle_) w->CreateHandle();
    w->UpdateShowing();
  }
  control->RememberAnchorBase();
  if (control->Align() != alNone) Realign();
}

namespace {
// Controls mostly leave from the end (a parent destroys its children the last first).
template <class T>
void EraseFromBack(std::vector<T*>& list, const TControl* c) {
  auto it = std::find(list.rbegin(), list.rend(), c);
  // The base of a reverse iterator points one element past it, so stepping on once first gives the
  // forward iterator to the same element.
  if (it != list.rend()) list.erase(std::next(it).base());
}
}  // namespace

// Takes the control out without deleting it. Focus and window go while the parent link still
// stands, since finding the form and tearing down the window come before the lists change.
void TWinControl::RemoveControl(TControl* control) {
  if (auto* w = classes::As<TWinControl>(control)) {
    if (TForm* form = GetParentForm(this)) form->DefocusControl(w);
    w->DestroyHandle();
    EraseFromBack(tabList_, w);
  }
  EraseFromBack(controls_, control);
  control->parent_ = nullptr;
  if (control->Align() != alNone) Realign();
}

// Without a parent this answers the order waiting to be applied, or -1 when there is none.
int TWinControl::TabOrder() const {
  if (!Parent()) return pendingTabOrder_ >= 0 ? pendingTabOrder_ : -1;
  auto& list = Parent()->tabList_;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int order) {
  if (!Parent()) {
    pendingTabOrder_ = order;
    return;
  }
  auto& list = Parent()->tabList_;
  // A control mostly takes the place it has (a stream gives each control its place as it joins, the last).
  auto self = std::find(list.rbegin(), list.rend(), this);
  const size_t last = list.size() - 1;
  // A negative or too large order means the last place: with four controls, 9 becomes 3.
  const size_t place = order < 0 || static_cast<size_t>(order) > last ? last : static_cast<size_t>(order);
  // The distance from the reverse end is the forward index plus one, so the last of four gives 4 -
  // 1 = 3.
  if (self != list.rend() && static_cast<size_t>(list.rend() - self - 1) == place) return;
  if (self != list.rend()) list.erase(std::next(self).base());
  // The place counts in the list after the control has been taken out: moving A to 2 in A, B, C, D
  // gives B, C, A, D.
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(place, list.size())), this);
}

// A hidden or disabled control on the way up rules out focus. The walk ends at the nearest form,
// which is tested as well.
bool TWinControl::CanFocus() const {
  if (!handle_) return false;
  for (const TControl* c = this; c; c = c->Parent()) {
    if (!c->Visible() || !c->Enabled()) return false;
    if (c->Is<TForm>()) break;
  }
  return true;
}

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

void TWinControl::SetFocus() {
  if (!CanFocus()) throw rtl::EInvalidOperation(kCannotFocus);
  // A control inside a form goes through the form, so that the form can keep track of it; a form,
  // or a control without one, takes the system focus directly.
  if (TForm* form = GetParentForm(this); form && form != static_cast<TControl*>(this)) {
    form->FocusControl(this);
  } else {
    ui::SetFocus(handle_);
  }
}

// Lists each control before its own children, which gives the order in which Tab visits nested
// controls.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* c : tabList_) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

// Goes once round the flattened tab order from `current` and returns the first control that can
// take the focus, or null. checkParent limits the choice to direct children.
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward, bool checkTabStop,
                                          bool checkParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const int n = static_cast<int>(list.size());
  int start = static_cast<int>(std::find(list.begin(), list.end(), current) - list.begin());
  // With four controls, a forward search starts at 3 and steps to (3 + 1) % 4 = 0; a backward one
  // starts at 0 and steps to 3.
  if (start == n) start = forward ? n - 1 : 0;  // not in the list: begin at the first (or the last)
  int i = start;
  do {
    i = forward ? (i + 1) % n : (i + n - 1) % n;
    TWinControl* c = list[static_cast<size_t>(i)];
    // In a do loop `continue` goes to the condition, so the search still ends on coming back to
    // the start.
    if (c == current) continue;
    if ((!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this) && c->CanFocus()) return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
  if (TWinControl* next = FindNextControl(current, forward, checkTabStop, false)) next->SetFocus();
}

void TWinControl::Realign() {
  // Moving a child may lead back here; the nested call returns and leaves the layout to the one in
  // progress.
  if (aligning_) return;
  aligning_ = true;
  TRect room = ClientRect();
  // The order decides who gets the corners. In a 400 by 300 area, a top control 30 high gets the
  // full 400; a left one 100 wide then gets 270 in height, and the client control the remaining
  // 300 by 270.
  for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : controls_) {
      if (c->Align() != kind || !c->Visible()) continue;
      switch (kind) {
        case alTop:
          c->SetBounds(room.left, room.top, room.Width(), c->Height());
          // The limit keeps the room from turning inside out when the controls need more than
          // there is; those that follow get a height of zero.
          room.top = std::min(room.bottom, room.top + c->Height());
          break;
        case alBottom:
          c->SetBounds(room.left, room.bottom - c->Height(), room.Width(), c->Height());
          room.bottom = std::max(room.top, room.bottom - c->Height());
          break;
        case alLeft:
          c->SetBounds(room.left, room.top, c->Width(), room.Height());
          room.left = std::min(room.right, room.left + c->Width());
          break;
        case alRight:
          c->SetBounds(room.right - c->Width(), room.top, c->Width(), room.Height());
          room.right = std::max(room.left, room.right - c->Width());
          break;
        default:
          // Does not reduce the room, so several client-aligned controls lie over one another.
          c->SetBounds(room.left, room.top, room.Width(), room.Height());
          break;
      }
    }
  }
  aligning_ = false;
}

void TWinControl::ScaleBy(int32_t divY, int32_t mulY, int32_t divX, int32_t mulX) {
  ScaleBounds(divY, mulY, divX, mulX);
  // Walks a copy, because scaling a child may change controls_ and invalidate an iterator into it.
  for (TControl* c : std::vector<TControl*>(controls_)) {
    if (auto* w = classes::As<TWinControl>(c)) {
      w->ScaleBy(divY, mulY, divX, mulX);
    } else {
      c->ScaleBounds(divY, mulY, divX, mulX);
    }
  }
}

void TWinControl::BoundsChanged(const TRect& old) {
  if (handle_) SetWindowBounds(handle_, BoundsRect());
  // Children are placed relative to this control, so a mere move leaves their bounds alone.
  if (old.Width() != Width() || old.Height() != Height()) ChildrenResized({old.Width(), old.Height()});
}

// Anchored children are placed first from the new client size, then Realign handles the aligned
// ones. The old size is not needed, as the anchors work from the base remembered on joining.
void TWinControl::ChildrenResized(gfx::TSize) {
  TRect client = ClientRect();
  for (TControl* c : std::vector<TControl*>(controls_))
    if (c->Align() == alNone) c->ApplyAnchors({client.Width(), client.Height()});
  Realign();
}

bool TWinControl::Showing() const { return handle_ && IsWindowVisible(handle_); }

void TWinControl::SetVisible(bool visible) {
  if (Visible() == visible) return;
  TControl::SetVisible(visible);
  if (handle_) ShowWindow(handle_, visible);
  UpdateShowing();
}

void TWinControl::SetEnabled(bool enabled) {
  if (Enabled() == enabled) return;
  if (handle_) EnableWindow(handle_, enabled);
  TControl::SetEnabled(enabled);
}

void TWinControl::Invalidate() {
  // An opaque control paints its whole surface itself, so erasing the background first would be
  // wasted and could flicker.
  if (handle_) InvalidateRect(handle_, nullptr, !ControlStyle().Contains(csOpaque));
}

void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

void TWinControl::GetChildren(const std::function<void(classes::TComponent*)>& proc, classes::TComponent* root) {
  // Children with another owner are left out, though they sit in this parent.
  for (TControl* c : std::vector<TControl*>(controls_))
    if (c->Owner() == root) proc(c);
}

void TWinControl::SetChildOrder(classes::TComponent* child, int order) {
  auto* c = classes::As<TControl>(child);
  auto it = std::find(controls_.begin(), controls_.end(), c);
  // Also the way out for a component that is not a control, since the cast then gives null.
  if (it == controls_.end()) return;
  controls_.erase(it);
  size_t place = order < 0 || static_cast<size_t>(order) > controls_.size() ? controls_.size() : static_cast<size_t>(order);
  controls_.insert(controls_.begin() + static_cast<std::ptrdiff_t>(place), c);
}

// Makes a window without a parent window. The children's windows and the showing are left to the
// caller.
void TWinControl::CreateTopLevelHandle() {
  if (handle_) return;
  handle_ = CreateWindow(this, 0, BoundsRect());
  if (!Enabled()) EnableWindow(handle_, false);
}

void TWinControl::CreateHandle() {
  // Does nothing until the parent has a window, so calling it too early or twice does no harm.
  if (handle_ || !Parent() || !Parent()->handle_) return;
  handle_ = CreateWindow(this, Parent()->handle_, BoundsRect());
  if (!Enabled()) EnableWindow(handle_, false);
  // Windows stack as their controls do.
  for (TControl* c : controls_)
    if (auto* w = classes::As<TWinControl>(c)) w->CreateHandle();
  // Shown after the children's windows exist, so that they appear together.
  if (Visible()) ShowWindow(handle_, true);
  InvalidateRect(handle_, nullptr, true);
}

void TWinControl::DestroyHandle() {
  if (!handle_) return;
  // Hidden first, so that the children's windows go unseen and what the control covered is repainted once.
  ShowWindow(handle_, false);
  for (TControl* c : controls_)
    if (auto* w = classes::As<TWinControl>(c)) w->DestroyHandle();
  HWND h = handle_;
  // Cleared before the window is destroyed, so that code run by the destruction finds no handle
  // and a nested DestroyHandle returns at once.
  handle_ = 0;
  DestroyWindow(h);
  UpdateShowing();
}

// Sends CM_SHOWINGCHANGED when the state differs from the last one noted, then goes down the tree,
// since hiding a parent can change what its children show.
void TWinControl::UpdateShowing() {
  bool now = Showing();
  if (now != showing_) {
    // Stored before the message goes out, so that a nested call from its handler does not report
    // the same change twice.
    showing_ = now;
    Perform(CM_SHOWINGCHANGED, now ? 1 : 0);
  }
  for (TControl* c : std::vector<TControl*>(controls_))
    if (auto* w = classes::As<TWinControl>(c)) w->UpdateShowing();
}

void TWinControl::WMPaint(TMessage& m) { DefaultHandler(m); }

void TWinControl::WMEraseBkgnd(TMessage& m) {
  // WParam carries the canvas as a pointer. Without one the result stays as it was; 1 reports that
  // the background has been erased.
  auto* canvas = reinterpret_cast<gfx::TCanvas*>(m.WParam);
  if (!canvas) return;
  canvas->Brush().Style = gfx::TBrushStyle::bsSolid;
  canvas->Brush().Color = ColorToRGB(Color());
  canvas->FillRect(ui::GetClientRect(handle_));
  m.Result = 1;
}

void TWinControl::WMSetFocus(TMessage& m) {
  if (TForm* form = GetParentForm(this)) form->SetFocusedControl(this);
  DefaultHandler(m);
}

void TWinControl::WMKillFocus(TMessage& m) { DefaultHandler(m); }

// Offers Tab, Enter, Escape and the arrows to the form first. A nonzero answer means that the form
// used the key, and the default handling is skipped.
void TWinControl::CNKeyDown(TMessage& m) {
  if (IsDialogKey(m.WParam)) {
    if (TForm* form = GetParentForm(this); form && form->Perform(CM_DIALOGKEY, m.WParam, m.LParam) != 0) {
      m.Result = 1;
      return;
    }
  }
  DefaultHandler(m);
}

void TWinControl::WMDestroy(TMessage& m) { DefaultHandler(m); }

void TWinControl::WMMove(TMessage& m) { SetBounds(MouseX(m.LParam), MouseY(m.LParam), Width(), Height()); }

void TWinControl::WMSize(TMessage& m) {
  // The width is in the low 16 bits and the height in the high ones: 0x012C0190 is 400 by 300.
  const auto size = static_cast<uint32_t>(m.LParam);
  SetBounds(Left(), Top(), static_cast<int32_t>(size & 0xFFFF), static_cast<int32_t>(size >> 16));
}

}  // namespace ui
