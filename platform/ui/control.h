// TControl: a component with a place on the screen: a parent control, bounds in the parent's client coordinates,
// visibility, enabled state, colour, caption, hint, alignment and anchors, control styles and the message dispatch
// of the control classes. TControl and its descendants here publish no properties of their own: each component
// class publishes, in its own order, the ones it carries (through the getters and setters below).
//
// Messages reach a control through WndProc, which dispatches by the class's handler table (messagemap.h) and falls
// back to DefaultHandler. The control classes belong to the thread that runs the event loop.
#pragma once

#include "platform/classes/component.h"
#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/messagemap.h"
#include "platform/ui/messages.h"

namespace ui {

using gfx::TColor;
using gfx::TPoint;
using gfx::TRect;
using rtl::AnsiString;

class TWinControl;
class TForm;

ORB_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient)
ORB_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
using TAnchors = classes::SetOf<TAnchorKind>;

// csCaptureMouse: a left press captures the mouse until the release. csClickEvents: a press and release inside
// makes Click. csSetCaption: at design time the caption follows the name while they are equal. csOpaque: the
// control paints its whole area, so invalidating it asks for no background erase. csFocusOnClick: a left press
// gives the control the focus when it can take it. csAcceptsControls: a designer may drop controls on it.
ORB_ENUM(TControlStyleItem, csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
         csFocusOnClick)
using TControlStyle = classes::SetOf<TControlStyleItem>;

// System colours: a colour with the top bit set names the system colour of its low byte.
constexpr TColor SystemColor(uint8_t index) { return static_cast<TColor>(0xFF000000u | index); }
inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor clInfoBk = SystemColor(24);
// The RGB value of a system colour by index (the platform's classic scheme); 0 (black) for an index it does not
// know, as the platform answers.
TColor GetSysColor(int index);
// The RGB value a colour draws with: system colours resolved, other values by their RGB part.
TColor ColorToRGB(TColor color);

// a * b / c rounded half away from zero; 0 when c is 0.
int32_t MulDivRound(int32_t a, int32_t b, int32_t c);

class TControl : public classes::TComponent {
 public:
  using MessageRoot = TControl;
  ORB_CLASS(TControl, classes::TComponent)

 public:
  explicit TControl(classes::TComponent* owner = nullptr);
  ~TControl() override;

  // --- Messages ---
  static void DeclareMessages(MessageDeclarer<TControl>& m);
  virtual const MessageMap& Messages() const { return MessageMapOf<TControl>(); }
  // Every message the control gets passes here; the base dispatches it.
  virtual void WndProc(TMessage& message);
  // Runs the handler of the class's table for the message, or DefaultHandler.
  void Dispatch(TMessage& message);
  // What happens to a message no handler took: the window's default (windowed controls), else nothing.
  virtual void DefaultHandler(TMessage& message);
  // Sends the message through WndProc now and answers its result.
  LRESULT Perform(uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);

  // --- Parent ---
  TWinControl* Parent() const { return parent_; }
  // Moves the control onto another parent (null: none), in front of its new siblings and last in their tab order.
  // EInvalidOperation when the new parent is the control itself or one of its own children.
  virtual void SetParent(TWinControl* parent);
  bool HasParent() const override { return true; }
  classes::TComponent* GetParentComponent() const override;
  void SetParentComponent(classes::TComponent* parent) override;

  // --- Bounds ---
  int32_t Left() const { return bounds_.left; }
  int32_t Top() const { return bounds_.top; }
  int32_t Width() const { return bounds_.Width(); }
  int32_t Height() const { return bounds_.Height(); }
  void SetLeft(int32_t v) { SetBounds(v, Top(), Width(), Height()); }
  void SetTop(int32_t v) { SetBounds(Left(), v, Width(), Height()); }
  void SetWidth(int32_t v) { SetBounds(Left(), Top(), v, Height()); }
  void SetHeight(int32_t v) { SetBounds(Left(), Top(), Width(), v); }
  // Negative sizes count as 0.
  virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  TRect BoundsRect() const { return bounds_; }
  void SetBoundsRect(const TRect& r) { SetBounds(r.left, r.top, r.Width(), r.Height()); }
  // The area inside the control where its content and children go, client coordinates; the base: the whole
  // control. Descendants with frames make it smaller.
  virtual TRect GetClientRect() const;
  TRect ClientRect() const { return GetClientRect(); }
  int32_t ClientWidth() const { return ClientRect().Width(); }
  int32_t ClientHeight() const { return ClientRect().Height(); }
  // Between the control's client coordinates (its top-left corner is (0, 0)) and the screen's.
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  // Scales the bounds by mulY/divY vertically and mulX/divX horizontally, each edge rounded (multiply, then
  // divide): left, top, right and bottom are scaled and the size follows from them.
  virtual void ScaleBounds(int32_t divY, int32_t mulY, int32_t divX, int32_t mulX);

  // --- State ---
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  // The control and every parent up to a top-level window are visible (windowed controls: their window shows).
  virtual bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  const AnsiString& Caption() const { return text_; }
  void SetCaption(const AnsiString& text);
  const AnsiString& Text() const { return text_; }
  void SetText(const AnsiString& text) { SetCaption(text); }
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& hint) { hint_ = hint; }
  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors anchors);
  TControlStyle ControlStyle() const { return style_; }
  void SetControlStyle(TControlStyle style) { style_ = style; }
  bool MouseCapture() const;
  void SetMouseCapture(bool capture);
  void SetName(const AnsiString& name) override;

  // --- Painting ---
  // Marks the whole control for painting (with a background erase unless it is csOpaque).
  virtual void Invalidate();
  // Paints now what is marked.
  virtual void Update();
  // Invalidate and Update.
  virtual void Repaint();

  // The control's click: a left press and release inside it (csClickEvents). The base does nothing.
  virtual void Click();

  // True when the control is `control` or holds it among its children, at any depth.
  bool ContainsControl(const TControl* control) const;

 protected:
  void WMLButtonDown(TMessage& m);
  void WMLButtonUp(TMessage& m);
  void CMEnabledChanged(TMessage& m);
  void CMColorChanged(TMessage& m);
  void CMTextChanged(TMessage& m);

  // The parent's client size the anchors keep distances to; refreshed whenever the bounds are set from outside.
  void RememberAnchorBase();
  // The parent's client area was resized to `size`: move and stretch by the anchors.
  void ApplyAnchors(gfx::TSize size);
  // Called with new bounds already stored: windowed controls move their window and lay out their children.
  virtual void BoundsChanged(const TRect& old);

 private:
  friend class TWinControl;
  TWinControl* parent_ = nullptr;
  TRect bounds_;
  gfx::TSize anchorBase_;
  bool visible_ = true;
  bool enabled_ = true;
  bool clicked_ = false;
  TColor color_ = clBtnFace;
  AnsiString text_;
  AnsiString hint_;
  TAlign align_ = alNone;
  TAnchors anchors_{akLeft, akTop};
  TControlStyle style_;
};

// The form that holds the control (the control itself when it is a form), or null.
TForm* GetParentForm(const TControl* control);

}  // namespace ui
