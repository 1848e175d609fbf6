// Touch-screen buttons. TGCustomButton chooses its caption font (an automatic kind takes the largest that fits),
// breaks its caption into at most ten lines, shows an optional picture beside or above the text and an optional
// numbered label strip, sinks while pressed and fires only when the finger is lifted inside it. TGButton,
// TGMNButton and TGStatusBar publish it.
#pragma once

#include <memory>

#include "components/bmppanel.h"
#include "components/buttonlabel.h"
#include "components/captionlayout.h"

namespace components {

// The place of the picture.
ORB_ENUM(TButtonStyle, bsPictureTop, bsPictureLeft, bsPictureRight, bsPictureBottom, bsPictureCenter, bsBothCenter,
         bsBothLeft, bsBothRight)
ORB_ENUM(TButtonLayout, bl3D, blGrad, blFlat, blLabel)

class TGCustomButton;
using TOnButtonPress = classes::TEvent<void(classes::TObject* Sender)>;
using TOnLabelDraw =
    classes::TEvent<void(TGCustomButton* Sender, int32_t Xrect, int32_t Yrect, int32_t WidthRect, int32_t HeightRect)>;
// True: the handler drew the caption area itself.
using TOnDraw =
    classes::TEvent<bool(TGCustomButton* Sender, int32_t Xrect, int32_t Yrect, int32_t WidthRect, int32_t HeightRect)>;

class TGCustomButton : public TGCustomBMPPanel {
  ORB_CLASS(TGCustomButton, TGCustomBMPPanel)
  ORB_MESSAGES(TGCustomButton)

 public:
  explicit TGCustomButton(classes::TComponent* owner = nullptr);
  static void Publish(classes::Publisher<TGCustomButton>& p);
  // Calls OnDestroy. A button must not be destroyed from inside its own press (use Free, which refuses it): a
  // press running when the button goes away touches nothing of it afterwards.
  ~TGCustomButton() override;
  // Destroys the button; tInterfacedException "Can not destroy button from PressButton" while a press of it is
  // being fired, and the button stays.
  void Free();

  const rtl::AnsiString& Text() const { return text_; }
  virtual void SetText(const rtl::AnsiString& text);
  bool Pressed() const { return pressed_; }
  void SetPressed(bool pressed);
  TButtonStyle ButtonStyle() const { return buttonStyle_; }
  virtual void SetButtonStyle(TButtonStyle style);
  TButtonLayout ButtonLayout() const { return buttonLayout_; }
  void SetButtonLayout(TButtonLayout layout);
  TFontType FontType() const { return fontType_; }
  // A changed kind forces a new caption layout; a value beyond the font table (14 and up) is ignored.
  virtual void SetFontType(TFontType fontType);
  TColor FontColor() const { return textFont_->Color(); }
  virtual void SetFontColor(TColor color);
  TButtonLabel* BLabel() const { return bLabel_.get(); }
  void SetBLabel(TButtonLabel* label);
  int32_t ObjID() const { return objID_; }
  void SetObjID(int32_t id) { objID_ = id; }
  // Stores the tag and, while ObjID is 0, takes it as ObjID too.
  void SetTag(int32_t tag);
  int32_t PressDepth() const { return pressDepth_; }
  int32_t SavedBorderWidth() const { return savedBorderWidth_; }
  // The caption font actually used (its kind follows the layout).
  TGFont* TextFont() const { return textFont_.get(); }

  // The last caption layout: the lines and the box and text it was made for.
  const TCaptionLines& Lines() const { return lines_; }
  int32_t LineCount() const { return lines_.count; }
  // Lays out Text in a box (nothing when the box has no width or height).
  void LayoutCaption(int32_t width, int32_t height);
  // The client rectangle less the picture's room (when a picture shows).
  TRect CaptionBox() const;

  // Fires the button when it is enabled: DoPress, with PressDepth counting the presses under way.
  void PressButton();
  virtual bool HasDisabledLook() const { return buttonLayout_ != blLabel; }
  // 0 with FlatPanels, 1 for blGrad, else ShadowWidth: how far the caption sinks while pressed.
  int32_t PressOffset() const;

  TOnButtonPress OnButtonPress;
  classes::TNotifyEvent OnButtonPressNotify;
  TOnLabelDraw OnLabelDraw;
  TOnDraw OnDraw;
  classes::TNotifyEvent OnDestroy;

  void ScaleBounds(int32_t divY, int32_t mulY, int32_t divX, int32_t mulX) override;
  // The panel's client rectangle below the label strip (when it shows), moved by the press offset while pressed.
  TRect GetClientRect() const override;

 protected:
  bool HandleKey(int32_t& key, bool alt) override;
  virtual void DoPress();
  virtual void DrawLabel(const TRect& client);
  void PaintContent() override;
  void PaintFrame() override;
  void MouseReleased(bool inside) override;
  void MouseLeft(int32_t x, int32_t y) override;
  void MousePressed(int32_t x, int32_t y) override;
  void GMFocusChanged(ui::TMessage& m);

 private:
  void PaintCaption();
  void LabelChanged(classes::TObject* sender);

  rtl::AnsiString text_;
  bool pressed_ = false;
  TButtonStyle buttonStyle_ = bsPictureTop;
  TButtonLayout buttonLayout_ = bl3D;
  TCaptionLines lines_;
  int32_t layoutWidth_ = 0;
  int32_t layoutHeight_ = 0;
  rtl::AnsiString layoutText_;
  std::unique_ptr<TButtonLabel> bLabel_;
  TFontType fontType_ = ftPropAuto;
  int32_t savedBorderWidth_ = -1;
  int32_t objID_ = 0;
  int32_t pressDepth_ = 0;
  std::unique_ptr<TGFont> textFont_;
  // Shared with presses under way, which stop touching the button once it is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class TGButton : public TGCustomButton {
  ORB_CLASS(TGButton, TGCustomButton)

 public:
  explicit TGButton(classes::TComponent* owner = nullptr) : TGCustomButton(owner) {}
  static void Publish(classes::Publisher<TGButton>& p);
};

class TGMNButton : public TGCustomButton {
  ORB_CLASS(TGMNButton, TGCustomButton)

 public:
  explicit TGMNButton(classes::TComponent* owner = nullptr) : TGCustomButton(owner) {}
};

// A flat button used as a status line: its caption is the button's Text.
class TGStatusBar : public TGCustomButton {
  ORB_CLASS(TGStatusBar, TGCustomButton)

 public:
  explicit TGStatusBar(classes::TComponent* owner = nullptr);
  static void Publish(classes::Publisher<TGStatusBar>& p);

  // A text of the host's; the bar does nothing with it.
  const rtl::AnsiString& DefCaption() const { return defCaption_; }
  void SetDefCaption(const rtl::AnsiString& text) { defCaption_ = text; }
  bool FontBold() const { return TextFont()->Bold(); }
  // Only the kinds 3 to 5 take bold (TGFont).
  void SetFontBold(bool bold);

 private:
  rtl::AnsiString defCaption_;
};

}  // namespace components
