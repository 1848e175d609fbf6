/*
 * Keeps a control's place and state and routes its messages. The setters for visibility, enabled
 * state, colour and caption return early on an equal value, store the new one and then send a CM_
 * message through Perform, WndProc and Dispatch, so handlers read the new state. SetBounds stores
 * the rectangle, calls BoundsChanged and records the parent's client size in anchorBase_, which
 * ApplyAnchors later compares with the new size. A left press sets clicked_, and the release uses
 * it up to decide whether Click runs.
 */
#include "platform/ui/control.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ui/form.h"
#include "platform/ui/input.h"
#include "platform/ui/wincontrol.h"

namespace ui {

TColor GetSysColor(int index) {
  // The classic scheme, by index: 0 scroll bar, 1 desktop, 2 active caption, ... 30 gradient inactive caption.
  static constexpr TColor kColors[] = {
      0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xC8D0D4,
      0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4, 0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040,
      0xC8D0D4, 0x000000, 0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x6A240A, 0xC8D0D4};
  return index >= 0 && index < static_cast<int>(std::size(kColors)) ? kColors[index] : 0;
}

// System colours have the top bit set and so are negative here: clBtnFace becomes index 15, which
// gives 0xC8D0D4.
TColor ColorToRGB(TColor color) { return color < 0 ? GetSysColor(color & 0xFF) : gfx::RGBPart(color); }

int32_t MulDivRound(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  int64_t p = int64_t{a} * b;
  // Works on magnitudes, adding half the divisor before dividing, and puts the sign back
  // afterwards: 7 * 5 / 2 is (70 + 2) / 4 = 18, and -7 * 5 / 2 is -18.
  int64_t q = (std::llabs(p) * 2 + std::llabs(c)) / (2 * std::llabs(int64_t{c}));
  bool negative = (p < 0) != (c < 0);
  return static_cast<int32_t>(std::clamp<int64_t>(negative ? -q : q, INT32_MIN, INT32_MAX));
}

TControl::TControl(classes::TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
  // The derived parts are already destroyed here, so virtual calls made on this control during the
  // removal run TControl's versions.
  if (parent_) parent_->RemoveControl(this);
}

void TControl::DeclareMessages(MessageDeclarer<TControl>& m) {
  m.Handle<&TControl::WMLButtonDown>(WM_LBUTTONDOWN);
  m.Handle<&TControl::WMLButtonUp>(WM_LBUTTONUP);
  m.Handle<&TControl::CMEnabledChanged>(CM_ENABLEDCHANGED);
  m.Handle<&TControl::CMColorChanged>(CM_COLORCHANGED);
  m.Handle<&TControl::CMTextChanged>(CM_TEXTCHANGED);
}

void TControl::WndProc(TMessage& message) { Dispatch(message); }

void TControl::Dispatch(TMessage& message) {
  // Messages() is virtual, so the table searched is that of the control's actual class; the
  // message goes by reference, which lets Perform read the Result a handler sets.
  if (MessageThunk t = Messages().Find(message.Msg)) {
    t(this, message);
  } else {
    DefaultHandler(message);
  }
}

void TControl::DefaultHandler(TMessage&) {}

LRESULT TControl::Perform(uint32_t msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam, 0};
  WndProc(m);
  return m.Result;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent) {
    // Checked before anything is detached, so a refused parent leaves the control where it was. A
    // cycle of parents would keep the loops that climb parent_ from ending.
    if (static_cast<const TControl*>(parent) == this || ContainsControl(parent))
      throw rtl::EInvalidOperation("A control cannot have itself or one of its children as its parent");
  }
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

classes::TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(classes::TComponent* parent) {
  // A component that isn't a TWinControl leaves the present parent in place.
  if (auto* p = classes::As<TWinControl>(parent)) SetParent(p);
}

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TRect next = gfx::Bounds(left, top, std::max(width, 0), std::max(height, 0));
  if (next == bounds_) return;
  TRect old = bounds_;
  bounds_ = next;
  // Runs with bounds_ already replaced; the old rectangle is passed along because it can't be read
  // from the control any more.
  BoundsChanged(old);
  RememberAnchorBase();
  if (align_ != alNone && parent_) parent_->Realign();
}

void TControl::BoundsChanged(const TRect&) {}

TRect TControl::GetClientRect() const { return {0, 0, Width(), Height()}; }

TPoint TControl::ClientToScreen(TPoint p) const {
  for (const TControl* c = this; c; c = c->parent_) {
    // The nearest control with a window, this one included, answers for the rest of the way; the
    // offsets of windowless controls below it have been added by then. If none has a window, the
    // sum of offsets up to the topmost parent is the answer.
    if (auto* w = classes::As<TWinControl>(c); w && w->HandleAllocated()) return ui::ClientToScreen(w->Handle(), p);
    p = {p.x + c->Left(), p.y + c->Top()};
  }
  return p;
}

TPoint TControl::ScreenToClient(TPoint p) const {
  // The mapping is a pure shift, so the screen position of (0, 0) is enough to undo it.
  TPoint origin = ClientToScreen({0, 0});
  return {p.x - origin.x, p.y - origin.y};
}

void TControl::ScaleBounds(int32_t divY, int32_t mulY, int32_t divX, int32_t mulX) {
  // Scaling edges rather than sizes keeps neighbours that share an edge touching. Scaled by 3/2, a
  // control from 3 to 6 becomes 5 to 9, 4 wide, where scaling its width alone would give 5.
  int32_t l = MulDivRound(Left(), mulX, divX), t = MulDivRound(Top(), mulY, divY);
  int32_t r = MulDivRound(bounds_.right, mulX, divX), b = MulDivRound(bounds_.bottom, mulY, divY);
  SetBounds(l, t, r - l, b - t);
}

void TControl::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Perform(CM_VISIBLECHANGED, visible ? 1 : 0);
  if (align_ != alNone && parent_) parent_->Realign();
}

bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor color) {
  if (color_ == color) return;
  color_ = color;
  Perform(CM_COLORCHANGED);
}

void TControl::SetCaption(const AnsiString& text) {
  if (text_ == text) return;
  text_ = text;
  Perform(CM_TEXTCHANGED);
}

void TControl::SetAlign(TAlign align) {
  if (align_ == align) return;
  align_ = align;
  if (parent_) parent_->Realign();
}

void TControl::SetAnchors(TAnchors anchors) {
  anchors_ = anchors;
  RememberAnchorBase();
}

bool TControl::MouseCapture() const {
  auto* w = classes::As<TWinControl>(this);
  return w && w->HandleAllocated() && GetCapture() == w->Handle();
}

void TControl::SetMouseCapture(bool capture) {
  auto* w = classes::As<TWinControl>(this);
  if (!w || !w->HandleAllocated()) return;
  if (capture) {
    // Releases only a capture this window holds, so another window's capture is left alone.
    SetCapture(w->Handle());
  } else if (GetCapture() == w->Handle()) {
    ReleaseCapture();
  }
}

void TControl::SetName(const AnsiString& name) {
  // Decided before the rename, while Name() is still the old name: a caption equal to it follows,
  // a caption set to something else stays.
  bool follow = style_.Contains(csSetCaption) && HasState(classes::csDesigning) && !HasState(classes::csLoading) &&
                Name() == text_;
  TComponent::SetName(name);
  if (follow) SetCaption(name);
}

void TControl::Invalidate() {}
void TControl::Update() {}
void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::Click() {}

bool TControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c; c = c->parent_)
    if (c == this) return true;
  return false;
}

void TControl::WMLButtonDown(TMessage& m) {
  if (style_.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (style_.Contains(csClickEvents)) clicked_ = true;
  if (style_.Contains(csFocusOnClick)) {
    if (auto* w = classes::As<TWinControl>(this); w && w->CanFocus() && !w->Focused()) w->SetFocus();
  }
  DefaultHandler(m);
}

void TControl::WMLButtonUp(TMessage& m) {
  if (style_.Contains(csCaptureMouse)) SetMouseCapture(false);
  // The flag is taken and cleared before other code runs, so one press gives at most one click.
  // With the mouse captured, a release can arrive from outside the control; the bounds test then
  // drops the click.
  bool click = clicked_;
  clicked_ = false;
  DefaultHandler(m);
  if (click && TRect{0, 0, Width(), Height()}.Contains(MouseX(m.LParam), MouseY(m.LParam))) Click();
}

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
void TControl::CMColorChanged(TMessage&) { Invalidate(); }
void TControl::CMTextChanged(TMessage&) { Invalidate(); }

void TControl::RememberAnchorBase() {
  if (!parent_) return;
  TRect c = parent_->ClientRect();
  anchorBase_ = {c.Width(), c.Height()};
}

void TControl::ApplyAnchors(gfx::TSize size) {
  // With the parent growing from 200 to 260 wide, dx is 60 and a control from 10 to 110 ends at 10
  // to 170 with both side anchors, 70 to 170 with akRight alone, 40 to 140 with neither, and stays
  // put with akLeft alone.
  int32_t dx = size.cx - anchorBase_.cx, dy = size.cy - anchorBase_.cy;
  TRect b = bounds_;
  if (anchors_.Contains(akRight)) {
    if (anchors_.Contains(akLeft)) b.right += dx;
    else b = gfx::Offset(b, dx, 0);
  } else if (!anchors_.Contains(akLeft)) {
    b = gfx::Offset(b, dx / 2, 0);
  }
  if (anchors_.Contains(akBottom)) {
    if (anchors_.Contains(akTop)) b.bottom += dy;
    else b = gfx::Offset(b, 0, dy);
  } else if (!anchors_.Contains(akTop)) {
    b = gfx::Offset(b, 0, dy / 2);
  }
  SetBoundsRect(b);
  // Stored here too, because SetBounds returns early on unchanged bounds and would leave the old
  // base, so the next resize would count this change again.
  anchorBase_ = size;
}

TForm* GetParentForm(const TControl* control) {
  for (const TControl* c = control; c; c = c->Parent())
    if (auto* f = classes::As<TForm>(c)) return const_cast<TForm*>(f);
  return nullptr;
}

}  // namespace ui
