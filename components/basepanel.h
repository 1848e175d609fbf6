// TBasePanel: the frame and face of every visible component of the library, and the events that its messages turn
// into. The frame is an optional border (BorderWidth rings in BorderColor) and, by PanelStyle, a raised, sunken or
// pressed bevel (ShadowWidth rings) or a gradient face; the face is filled in Color. The client rectangle lies
// inside the frame (FrameInset on every side).
//
// Repaints can be held: while a panel's UpdateLock is above 0, a Repaint of it or of a panel inside it marks the
// holding panel Dirty instead, and EndUpdate repaints it once the lock is gone.
//
// What descendants override: PaintContent (their content, inside the client rectangle), HandleKey (keys the
// component takes), DoShow and DoHide, SetBorderWidth and SetShadowWidth, EndUpdate, ScaleBounds (the platform's
// edge scaling, ui::TControl), Repaint, GetClientRect, and the message handlers, which end with InheritedMessage to
// take the default path.
#pragma once

#include "components/visualcomponent.h"
#include "platform/rtl/ansistring.h"

namespace components {

class TBasePanel;

// A press at a point of the panel.
using TOnMouse = classes::TEvent<void(classes::TObject* Sender, int32_t XCoord, int32_t YCoord)>;
// Every key press that reaches the panel; the handler may change the key and whether it counts as processed.
using TOnCNKeyDown = classes::TEvent<void(TBasePanel* Sender, int32_t& key, bool AltPressed, bool& KeyProcessed)>;
// An object offered to the panel, with its parameter; `processed` starts true and the handler may refuse it.
using tTradeObjectReceived =
    classes::TEvent<void(TBasePanel* Sender, rtl::ShortString* ObjParam, classes::TObject* Obj, bool& processed)>;
// An operation request; the handler puts its answer in `res`.
using tOnOperation = classes::TEvent<void(int32_t OpID, int32_t Param, int32_t& res)>;

class TBasePanel : public TVisualComponent {
  ORB_CLASS(TBasePanel, TVisualComponent)
  ORB_MESSAGES(TBasePanel)

 public:
  // psNormal, BorderColor DefBorderColor, Color (and GradColor) DefPanelColor, no border, no shadow.
  explicit TBasePanel(classes::TComponent* owner = nullptr);
  static void Publish(classes::Publisher<TBasePanel>& p);

  // The platform colour; GradColor takes the same value on every assignment.
  void SetColor(TColor color);
  TColor BorderColor() const { return borderColor_; }
  // A changed colour is drawn at once over the border (or marks the holding panel Dirty).
  void SetBorderColor(TColor color);
  TColor GradColor() const { return gradColor_; }
  void SetGradColor(TColor color);
  int32_t BorderWidth() const { return borderWidth_; }
  virtual void SetBorderWidth(int32_t width);
  int32_t ShadowWidth() const { return shadowWidth_; }
  virtual void SetShadowWidth(int32_t width);
  TPanelStyle PanelStyle() const { return panelStyle_; }
  // With FlatPanels every style but psNormal and psButtonPressed becomes psNormal; then with GradStyleOverride the
  // gradient styles become GradStyleSubstitute (ps3dGradPressed its pressed form where the substitute has one).
  void SetPanelStyle(TPanelStyle style);

  // The frame's width on each side: BorderWidth, plus ShadowWidth for the bevelled styles, plus 1 for the
  // gradient styles.
  int32_t FrameInset() const;
  // The control less the frame inset on every side.
  TRect GetClientRect() const override;

  // Repaints, unless this panel or a panel it sits in holds repaints; that one is then marked Dirty.
  void Repaint() override;
  bool Dirty() const { return dirty_; }
  int32_t UpdateLock() const { return updateLock_; }
  // Holds this panel's repaints (and those of the panels inside it) until the matching EndUpdate.
  void BeginUpdate() { ++updateLock_; }
  // Lowers the lock; reaching 0 with a repaint asked for, repaints.
  virtual void EndUpdate();

  TOnMouse OnClick;
  classes::TNotifyEvent OnFocus;
  classes::TNotifyEvent OnLostFocus;
  classes::TNotifyEvent OnShow;
  classes::TNotifyEvent OnHide;
  tTradeObjectReceived OnTradeObject;
  TOnCNKeyDown OnCNKeyDown;
  tOnOperation OnOperation;

 protected:
  // A key press (`alt`: Alt held): true when the component took it, and it may change the key. The base takes none.
  virtual bool HandleKey(int32_t& key, bool alt);
  virtual void DoShow() { OnShow(this); }
  virtual void DoHide() { OnHide(this); }
  // A plain panel has no content.
  void PaintContent() override {}
  // Border, bevel or gradient, and face, by the style.
  void PaintFrame() override;
  // Records activity, then OnClick.
  void MousePressed(int32_t x, int32_t y) override;
  // The first panel, this one or one it sits in, whose repaints are held; null when none.
  TBasePanel* HoldingPanel();

  // Empties the Alt-digit buffer, takes the default path, then OnFocus (WParam 1) or OnLostFocus.
  void GMFocusChanged(TMessage& m);
  // DoShow or DoHide; goes no further.
  void GMShowChanged(TMessage& m);
  // OnTradeObject; an object it processes answers 1, others take the default path.
  void GMTradeObject(TMessage& m);
  // OnOperation; an answer it gives stops the message, otherwise the default path.
  void GMOperation(TMessage& m);
  // Each repeat of the key through HandleKey and OnCNKeyDown; the first one not processed gets the platform's key
  // handling (not for Enter, Escape and the arrows) and then the default path.
  void CNKeyDown(TMessage& m);

 private:
  // The frame's inset changed: the aligned children follow, and the panel repaints.
  void FrameChanged();

  TPanelStyle panelStyle_ = psNormal;
  TColor borderColor_;
  TColor gradColor_;
  int32_t borderWidth_ = 0;
  int32_t shadowWidth_ = 0;
  bool dirty_ = false;
  int32_t updateLock_ = 0;
};

}  // namespace components
