// TVisualComponent: the root of the touch-screen component library, a self-drawn windowed control. It adds to the
// platform's custom control:
//   - painting clipped to what the system reports as needing paint: while a paint message is handled the component
//     holds the update region (PaintRects, screen coordinates), and the clipped primitives (FillArea, FillGradient,
//     DrawTextBox) draw only inside it, so that outside a paint they draw nothing;
//   - drawing primitives in client coordinates;
//   - mouse operations as virtual hooks (MousePressed, MouseMoved, MouseLifted, MouseReleased, MouseLeft);
//   - routing of the library's messages (gmessages.h) up the parent chain to the form: a routed message that no
//     handler takes reaches DefaultHandler, which hands it to the parent when that is a TVisualComponent; the top of
//     the chain asks its form with GM_GETTARGET which window should have it and sends it there; an unhandled arrow
//     key then moves the focus on the active form, and MessageHook is the last receiver;
//   - entry of numbers with Alt held and the digit keys, delivered as GM_ALTCODE when Alt is released;
//   - the library-wide record of the last user activity (settings.h).
//
// What descendants override: PaintFrame (frame and face; panels) and PaintContent (content; the base fills the
// control with its colour), the mouse operations, IsEmpty, DrawGraphic, Repaint (panels hold repaints), and the
// message handlers below, each of which ends with InheritedMessage when it passes a message on.
//
// New components are 100 x 50, capture the mouse, produce clicks, take their caption from their name at design
// time and paint their whole area. Everything runs on the thread that owns the windows; the library-wide state
// (the repaint flag, the routing record, the Alt-digit buffer) is not locked.
#pragma once

#include <string_view>
#include <vector>

#include "components/colors.h"
#include "components/comptypes.h"
#include "components/gfont.h"
#include "components/gmessages.h"
#include "components/settings.h"
#include "platform/ui/customcontrol.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics.h"

namespace components {

using gfx::TRect;
using ui::LPARAM;
using ui::LRESULT;
using ui::TMessage;
using ui::WPARAM;

// FillGradient's kinds.
inline constexpr int gkVertical = 1;
inline constexpr int gkHorizontal = 2;

// Sends a message to a form: with no form, to the active form; with none at all the answer is 0. GM_OPERATION is
// first offered to OperationFilter, which may veto it (answer 0). GM_GETTARGET is asked of the form itself; other
// messages are performed on the form's active control when it has one, otherwise on the form. Answers the result.
LRESULT SendToForm(ui::TForm* form, uint32_t msg, WPARAM wParam, LPARAM lParam);
// True while a library repaint is running (a font change then repaints nothing).
bool RepaintUnderWay();
// Empties the Alt-digit buffer (a panel does so when its focus changes; library end releases it).
void ClearAltDigits();

class TVisualComponent : public ui::TCustomControl, public TFontOwner {
  ORB_CLASS(TVisualComponent, ui::TCustomControl)
  ORB_MESSAGES(TVisualComponent)

 public:
  explicit TVisualComponent(classes::TComponent* owner = nullptr);

  // Repaints, unless a library repaint is under way, the component has no window or is being loaded or read:
  // with a form among its ancestors it invalidates its window (with background erase) and the windows of its
  // child TVisualComponents; without one nothing happens.
  void Repaint() override;
  // Routes the routed messages (see above); everything else takes the platform's default.
  void DefaultHandler(TMessage& message) override;
  // A font this component owns changed: repaint, unless a library repaint is under way.
  void FontChanged() override;

  // True when the component shows no value: the base answers true (editors: their text is blank).
  virtual bool IsEmpty() const { return true; }

  // --- Drawing primitives, client coordinates ---
  // Fills (x, y)-(x+w, y+h) with the resolved colour, cut to the paint region.
  void FillArea(int32_t x, int32_t y, int32_t w, int32_t h, TColor color);
  // A one-pixel ring: top row and left column in topLeft, bottom row and right column in bottomRight (FillArea).
  void DrawBevel(int32_t x, int32_t y, int32_t w, int32_t h, TColor topLeft, TColor bottomRight);
  // `thickness` nested one-pixel outlines, the k-th around (x+k, y+k)-(x+w-k, y+h-k), drawn straight on the canvas
  // (not cut to the paint region, so it draws outside a paint too).
  void DrawFrame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t thickness, TColor color);
  // A gradient from a to b, vertical (gkVertical: a in the top row) or horizontal (gkHorizontal: a in the left
  // column) in bands of one pixel, b in the last one, cut to the paint region.
  void FillGradient(int32_t x, int32_t y, int32_t w, int32_t h, TColor a, TColor b, int kind);
  // The text placed in the box by the alignments, in the font (ApplyCharset is called), with a transparent
  // background, cut to the paint region. An empty text is drawn as one space. `shift` moves the text that many
  // pixels to the left of where the alignments place it (what leaves the box is cut): a scrolled text.
  void DrawTextBox(TGFont& font, int32_t x, int32_t y, int32_t w, int32_t h, TextHorAlign horAlign,
                   TextVerAlign verAlign, std::string_view text, int32_t shift = 0);
  // A solid fill straight on the canvas, not cut to the paint region.
  void FillSolid(int32_t x, int32_t y, int32_t w, int32_t h, TColor color);
  // Lays the resolved colour over the client rectangle in a checkerboard: the pixels of odd x + y (counted from
  // the rectangle's corner) take the colour, the others keep what was painted. Nothing at design time.
  void DrawDisabledShade(TColor color);
  // Marks the rectangle for repainting with background erase, when a form is among the ancestors.
  void InvalidateArea(int32_t x, int32_t y, int32_t w, int32_t h);
  // Sets the canvas clip to the client rectangle.
  void ClipToClient();
  // The component and every ancestor are visible.
  bool IsShowingChain() const;
  // The update region being painted, screen coordinates; empty outside a paint.
  const std::vector<TRect>& PaintRects() const { return paintRects_; }

 protected:
  // Runs PaintFrame, then PaintContent.
  void Paint() override;
  // The content; the base fills the control with its colour.
  virtual void PaintContent();
  // The frame and face; the base draws nothing.
  virtual void PaintFrame() {}
  // The left button was released (inside: over the component). The base does nothing.
  virtual void MouseReleased(bool inside) { (void)inside; }
  // The pointer left the component. The base does nothing.
  virtual void MouseLeft(int32_t x, int32_t y) { (void)x, (void)y; }
  virtual void MousePressed(int32_t x, int32_t y) { (void)x, (void)y; }
  virtual void MouseMoved(int32_t x, int32_t y) { (void)x, (void)y; }
  // The left button went up at (x, y): the base calls MouseReleased(true).
  virtual void MouseLifted(int32_t x, int32_t y);
  // Kept for descendants; the library calls it nowhere.
  virtual void Reserved() {}
  // Clips to the client rectangle and draws the graphic with its top-left corner at (x, y); null draws nothing.
  virtual void DrawGraphic(int32_t x, int32_t y, const ui::TBitmap* graphic);

  // While one lives, routed messages that reach DefaultHandler take the platform's default instead of being
  // routed: for running the platform's handling of a message before deciding to route it.
  class TRoutingHold {
   public:
    explicit TRoutingHold(TVisualComponent& c) : c_(c), was_(c.routingHeld_) { c.routingHeld_ = true; }
    ~TRoutingHold() { c_.routingHeld_ = was_; }
    TRoutingHold(const TRoutingHold&) = delete;
    TRoutingHold& operator=(const TRoutingHold&) = delete;

   private:
    TVisualComponent& c_;
    bool was_;
  };

  // --- Message handlers ---
  // Holds the update region for the paint.
  void WMPaint(TMessage& m);
  // Platform handling, then MouseDownHook, then MousePressed on the component the hook left in place.
  void WMLButtonDown(TMessage& m);
  // Platform handling, then MouseLifted.
  void WMLButtonUp(TMessage& m);
  void WMMouseMove(TMessage& m);
  // Platform handling, then MouseLeft(0, 0).
  void WMMouseLeave(TMessage& m);
  // Platform handling, then GM_SHOWCHANGED to itself (WParam 1 when showing now).
  void CMShowingChanged(TMessage& m);
  // With a form among the ancestors: platform handling, then the client rectangle is invalidated.
  void CMEnabledChanged(TMessage& m);
  // Sent on unchanged to the parent's window.
  void WMKeyDown(TMessage& m);
  // Alt number entry: digits with Alt held fill the buffer; other keys with Alt are offered as key downs.
  void CNSysKeyDown(TMessage& m);
  // Releasing Alt delivers the buffer as GM_ALTCODE.
  void WMSysKeyUp(TMessage& m);
  void WMKeyUp(TMessage& m);
  // Platform handling, then GM_FOCUSCHANGED to itself (1 on enter, 0 on exit).
  void CMEnter(TMessage& m);
  void CMExit(TMessage& m);

 private:
  // The parts of the paint region inside the box, client coordinates.
  std::vector<TRect> RegionPieces(const TRect& box) const;
  // Routes a routed message: to the parent, or from the top of the chain to the form's target.
  void Route(TMessage& m);
  // Releasing Alt with digits in the buffer: GM_ALTCODE with their number. False when the buffer was empty.
  bool DeliverAltDigits();

  std::vector<TRect> paintRects_;
  bool routingHeld_ = false;
};

}  // namespace components
