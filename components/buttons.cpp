/*
 * Draws a push button from frame, label strip, picture and caption, and turns mouse and Enter into
 * a press. The pressed state and the label change the client rectangle, from which picture,
 * caption and strip take their places, so they move together. MousePressed lowers the button; the
 * press itself comes with a release inside it, through PressButton and DoPress to the two events.
 * Since a handler may end the button's life, Free refuses during a press and the shared alive_
 * flag can outlive the object. PaintCaption reuses lines_ until size, text or font kind changes.
 */
#include "components/buttons.h"

#include <algorithm>
#include <array>
#include <optional>

#include "errors/exceptions.h"
#include "platform/gfx/textengine.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/form.h"

namespace components {

namespace {
constexpr const char* kDestroyInPress = "Can not destroy button from PressButton";
constexpr TColor kButtonTextColor = static_cast<TColor>(0xFF000067);
}  // namespace

TGCustomButton::TGCustomButton(classes::TComponent* owner)
    : TGCustomBMPPanel(owner), bLabel_(std::make_unique<TButtonLabel>()), textFont_(std::make_unique<TGFont>()) {
  SetPanelStyle(DefButtonPanelStyle);
  SetShadowWidth(2);
  bLabel_->OnChange = classes::TNotifyEvent::Bind<&TGCustomButton::LabelChanged>(this);
  SetHorAlign(thCenter);
  SetVerAlign(tvCenter);
}

TGCustomButton::~TGCustomButton() {
  *alive_ = false;
  // alive_ is already false here, so a press still on the stack leaves the members alone once the
  // object is gone.
  OnDestroy(this);
}

void TGCustomButton::Free() {
  if (pressDepth_ > 0) throw errors::tInterfacedException(kDestroyInPress);
  delete this;
}

void TGCustomButton::DeclareMessages(ui::MessageDeclarer<TGCustomButton>& m) {
  m.Handle<&TGCustomButton::GMFocusChanged>(GM_FOCUSCHANGED);
}

void TGCustomButton::LabelChanged(classes::TObject*) { Repaint(); }

void TGCustomButton::SetText(const rtl::AnsiString& text) {
  if (text == text_) return;
  text_ = text;
  Repaint();
}

int32_t TGCustomButton::PressOffset() const {
  if (FlatPanels) return 0;
  // The gradient look moves by 1, the others by the shadow width, 2 as the constructor sets it.
  return buttonLayout_ == blGrad ? 1 : ShadowWidth();
}

void TGCustomButton::SetPressed(bool pressed) {
  if (pressed == pressed_) return;
  pressed_ = pressed;
  if (pressed) {
    // The press goes by the style in force, the release by the layout. With blGrad and ps3d
    // substituted for the gradient, the button goes from ps3d to psButtonPressed; on release
    // ps3dGrad is asked for and becomes ps3d again.
    if (PanelStyle() == ps3d) SetPanelStyle(psButtonPressed);
    else if (PanelStyle() == ps3dGrad) SetPanelStyle(ps3dGradPressed);
  } else {
    if (buttonLayout_ == bl3D) SetPanelStyle(ps3d);
    else if (buttonLayout_ == blGrad) SetPanelStyle(ps3dGrad);
  }
  // The client rectangle has moved even where the style stayed the same, as with blFlat and a
  // shadow width of 2.
  if (PressOffset() > 0) Repaint();
}

void TGCustomButton::SetButtonStyle(TButtonStyle style) {
  buttonStyle_ = style;
  switch (style) {
    case bsPictureTop:
      SetHorAlign(thCenter), SetVerAlign(tvTop);
      break;
    case bsPictureLeft:
    case bsBothLeft:
      SetHorAlign(thLeft), SetVerAlign(tvCenter);
      break;
    case bsPictureRight:
    case bsBothRight:
      SetHorAlign(thRight), SetVerAlign(tvCenter);
      break;
    case bsPictureBottom:
      SetHorAlign(thCenter), SetVerAlign(tvBottom);
      break;
    case bsPictureCenter:
    case bsBothCenter:
      SetHorAlign(thCenter), SetVerAlign(tvCenter);
      break;
  }
  Repaint();
}

void TGCustomButton::SetButtonLayout(TButtonLayout layout) {
  if (FlatPanels && (layout == bl3D || layout == blGrad)) layout = blFlat;
  buttonLayout_ = layout;
  switch (layout) {
    case bl3D:
      SetPanelStyle(ps3d);
      break;
    case blGrad:
      SetPanelStyle(ps3dGrad);
      break;
    case blFlat:
      SetPanelStyle(psNormal);
      break;
    case blLabel:
      SetPanelStyle(psNormal);
      SetShadowWidth(0);
      // Disabled, the button takes no press: PressButton returns at once.
      SetEnabled(false);
      break;
  }
}

void TGCustomButton::SetFontType(TFontType fontType) {
  // A stream may carry any byte here: a value beyond the font table is ignored, as TGFont ignores it (the caption
  // layout measures in one font per kind of the table).
  if (fontType == fontType_ || fontType >= kFontTypeCount) return;
  textFont_->SetFontType(fontType);
  fontType_ = fontType;
  // An emptied layoutText_ differs from a caption to be drawn, so the next paint measures again in
  // the new kind.
  layoutText_ = rtl::AnsiString();
  Repaint();
}

void TGCustomButton::SetFontColor(TColor color) {
  textFont_->SetColor(color == gfx::clNone ? kButtonTextColor : color);
  Repaint();
}

void TGCustomButton::SetBLabel(TButtonLabel* label) {
  // The values are copied into the button's own label, whose OnChange stays bound to this button.
  if (label) bLabel_->Assign(label);
}

void TGCustomButton::SetTag(int32_t tag) {
  classes::TComponent::SetTag(tag);
  // The tag also serves as ObjID while that is 0: Tag 7 and then 9 leaves ObjID at 7.
  if (objID_ == 0) objID_ = tag;
}

void TGCustomButton::PressButton() {
  if (!Enabled()) return;
  // The local copy keeps the flag readable after a handler has destroyed the button. pressDepth_
  // is a member, so it may be touched just while the flag is true, on the exception path too.
  std::shared_ptr<bool> alive = alive_;
  ++pressDepth_;
  try {
    DoPress();
  } catch (...) {
    if (*alive) --pressDepth_;
    throw;
  }
  if (*alive) --pressDepth_;
}

void TGCustomButton::DoPress() {
  std::shared_ptr<bool> alive = alive_;
  OnButtonPress(this);
  if (*alive) OnButtonPressNotify(this);
}

bool TGCustomButton::HandleKey(int32_t& key, bool alt) {
  // An Enter that arrives while a press handler still runs, from a dialog's message loop for
  // instance, starts no second press and goes to the base.
  if (key == ui::VK_RETURN && pressDepth_ == 0) {
    PressButton();
    return true;
  }
  return TGCustomBMPPanel::HandleKey(key, alt);
}

void TGCustomButton::MousePressed(int32_t x, int32_t y) {
  SetPressed(true);
  TGCustomBMPPanel::MousePressed(x, y);
}

void TGCustomButton::MouseLeft(int32_t, int32_t) { MouseReleased(false); }

void TGCustomButton::MouseReleased(bool inside) {
  // A release without a press here counts for nothing; this also covers one that follows
  // MouseLeft, which has already raised the button.
  if (!pressed_) return;
  SetPressed(false);
  // A tab stop must win the focus before it presses: if the control being left keeps the focus,
  // ActiveControl is not this button and the press is dropped.
  if (TabStop()) {
    if (!IsShowingChain() || !CanFocus()) return;
    SetFocus();
    ui::TForm* form = ui::GetParentForm(this);
    if (!form || form->ActiveControl() != this) return;
  }
  if (inside) PressButton();
}

void TGCustomButton::GMFocusChanged(ui::TMessage& m) {
  if (m.WParam == 1) {
    // -1 means no width is saved. A border of 1 becomes 3 with the focus and 1 again without; a
    // second focus message finds 1 saved and does not widen it to 5.
    if (savedBorderWidth_ == -1) {
      savedBorderWidth_ = BorderWidth();
      SetBorderWidth(BorderWidth() + 2);
    }
  } else if (savedBorderWidth_ >= 0) {
    SetBorderWidth(savedBorderWidth_);
    savedBorderWidth_ = -1;
  }
  ui::InheritedMessage<TGCustomButton>(this, m);
}

void TGCustomButton::ScaleBounds(int32_t divY, int32_t mulY, int32_t divX, int32_t mulX) {
  TGCustomBMPPanel::ScaleBounds(divY, mulY, divX, mulX);
  SetFontType(ScaleFontType(fontType_, divY, mulY));
}

TRect TGCustomButton::GetClientRect() const {
  TRect r = TGCustomBMPPanel::GetClientRect();
  if (bLabel_->Visible()) r.top += bLabel_->Height();
  // Shifted, not shrunk, so the size that PaintCaption compares still matches and a press needs no
  // new caption layout.
  if (pressed_) r = gfx::Offset(r, PressOffset(), PressOffset());
  return r;
}

TRect TGCustomButton::CaptionBox() const {
  // A 24 wide picture at the left of a 100 wide rectangle leaves the caption 76. Centred pictures
  // take nothing away.
  TRect box = ClientRect();
  if (!HasImage()) return box;
  const ui::TBitmap& image = *CurrentImage();
  switch (buttonStyle_) {
    case bsPictureTop:
      box.top += image.Height();
      break;
    case bsPictureLeft:
    case bsBothLeft:
      box.left += image.Width();
      break;
    case bsPictureRight:
    case bsBothRight:
      box.right -= image.Width();
      break;
    case bsPictureBottom:
      box.bottom -= image.Height();
      break;
    default:
      break;
  }
  return box;
}

void TGCustomButton::LayoutCaption(int32_t width, int32_t height) {
  lines_ = {};
  if (width <= 0 || height <= 0) return;
  // One font per kind measured, each a copy of the caption font in that kind.
  std::array<std::unique_ptr<TGFont>, kFontTypeCount> fonts;
  auto fontOf = [&](int kind) -> const gfx::TFont& {
    auto& f = fonts[static_cast<size_t>(kind)];
    if (!f) {
      f = std::make_unique<TGFont>();
      f->CopyFrom(*textFont_);
      f->SetFontType(static_cast<TFontType>(kind));
      f->ApplyCharset();
    }
    return f->Font();
  };
  const TCaptionFonts measure{
      [](int kind) { return FontLineHeight(static_cast<uint8_t>(kind)); },
      [&](int kind, std::string_view text) { return gfx::MeasureText(fontOf(kind), text).width; },
  };
  // The families' last kinds are the host's to set: held to their families, so that every kind measured lies in
  // the table.
  const int lastProp = std::clamp<int>(LastPropFontType, ftProp8, ftProp37);
  const int lastFixed = std::clamp<int>(LastFixedFontType, ftFixed13, ftFixed20);
  // Qualified, since the plain name would find this member and not the free function.
  const int kind = components::LayoutCaption(text_.View(), fontType_, width, height, measure,
                                             {ftProp8, lastProp, ftPropAuto}, {ftFixed13, lastFixed, ftFixedAuto},
                                             lines_);
  // The kind found goes to the font alone. fontType_ keeps the kind asked for, so a later, larger
  // box starts from that again.
  textFont_->SetFontType(static_cast<TFontType>(kind));
}

void TGCustomButton::PaintCaption() {
  const TRect box = CaptionBox();
  // A handler that returns true replaces the caption and the disabled shade as well.
  if (OnDraw && OnDraw(this, box.left, box.top, box.Width(), box.Height())) return;
  if (!text_.IsEmpty() && !(buttonStyle_ == bsPictureCenter && HasImage())) {
    if (box.Width() != layoutWidth_ || box.Height() != layoutHeight_ || text_ != layoutText_) {
      LayoutCaption(box.Width(), box.Height());
      layoutWidth_ = box.Width();
      layoutHeight_ = box.Height();
      layoutText_ = text_;
    }
    if (lines_.count == 0) return;
    // A 50 high box with 3 lines gives 16 each; the 2 left over are halved, so the block starts 1
    // down.
    const int32_t lineHeight = box.Height() / lines_.count;
    const int32_t top = box.top + (box.Height() - lineHeight * lines_.count) / 2;
    // Beside a bsPictureLeft or bsPictureRight picture the caption is centred in what is left;
    // bsBothLeft and bsBothRight keep it to the picture's side.
    const TextHorAlign align =
        buttonStyle_ == bsPictureLeft || buttonStyle_ == bsPictureRight ? thCenter : HorAlign();
    for (int i = 0; i < lines_.count; ++i) {
      // Spans count from 1, string positions from 0.
      const TLineSpan& span = lines_.spans[static_cast<size_t>(i)];
      DrawTextBox(*textFont_, box.left, top + i * lineHeight, box.Width(), lineHeight, align, tvCenter,
                  text_.View().substr(static_cast<size_t>(span.start - 1), static_cast<size_t>(span.length)));
    }
  }
  if (!Enabled() && HasDisabledLook()) DrawDisabledShade(Color());
}

void TGCustomButton::PaintContent() {
  TGCustomBMPPanel::PaintContent();
  PaintCaption();
}

void TGCustomButton::PaintFrame() {
  TGCustomBMPPanel::PaintFrame();
  const TRect r = ClientRect();
  const int32_t width = bLabel_->Width() != 0 ? bLabel_->Width() : r.Width();
  // A strip 60 wide over a 100 wide client rectangle starts 20 in; y takes back the height that
  // GetClientRect added to the top for a visible label.
  const int32_t x = r.left + (r.Width() - width) / 2;
  const int32_t y = r.top - bLabel_->Height();
  if (bLabel_->Visible()) {
    if (bLabel_->Color() != gfx::clNone) FillArea(x, y, width, bLabel_->Height(), bLabel_->Color());
    if (bLabel_->LabelVisible())
      DrawTextBox(*bLabel_->Font(), x, y, width, bLabel_->Height(), thCenter, tvCenter,
                  rtl::IntToStr(bLabel_->Number()));
  }
  // Comes after the strip, so that an OnLabelDraw handler paints over it.
  DrawLabel(r);
}

void TGCustomButton::DrawLabel(const TRect& client) {
  if (!bLabel_->Visible() || !OnLabelDraw) return;
  const int32_t width = bLabel_->Width() != 0 ? bLabel_->Width() : client.Width();
  OnLabelDraw(this, client.left + (client.Width() - width) / 2, client.top - bLabel_->Height(), width,
              bLabel_->Height());
}

void TGCustomButton::Publish(classes::Publisher<TGCustomButton>& p) {
  using C = TGCustomButton;
  p.Property("Text", &C::Text, &C::SetText);
  p.Property("ButtonStyle", &C::ButtonStyle, &C::SetButtonStyle);
  p.Property("ButtonLayout", &C::ButtonLayout, &C::SetButtonLayout);
  p.Property("GradColor", &C::GradColor, &C::SetGradColor).Type(classes::ColorTypeInfo());
  p.Property("FontColor", &C::FontColor, &C::SetFontColor).Type(classes::ColorTypeInfo());
  p.Property("FontType", &C::FontType, &C::SetFontType);
  p.Property("Picture", &C::Picture, &C::SetPicture);
  p.Property("ImageIndex", &C::ImageIndex, &C::SetImageIndex);
  p.Property("Transparent", &C::Transparent, &C::SetTransparent);
  p.Property("Tag", &C::Tag, &C::SetTag).Default(0);
  p.Property("ObjID", &C::ObjID, &C::SetObjID);
  p.Property("OnButtonPress", &C::OnButtonPress);
  p.Property("OnDestroy", &C::OnDestroy);
  p.Property("OnButtonPressNotify", &C::OnButtonPressNotify);
  p.Property("OnLabelDraw", &C::OnLabelDraw);
  p.Property("OnDraw", &C::OnDraw);
}

void TGButton::Publish(classes::Publisher<TGButton>& p) {
  p.Property("BLabel", &TGButton::BLabel, &TGButton::SetBLabel);
}

TGStatusBar::TGStatusBar(classes::TComponent* owner) : TGCustomButton(owner) { SetButtonLayout(blFlat); }

void TGStatusBar::Publish(classes::Publisher<TGStatusBar>& p) {
  p.Property("DefCaption", &TGStatusBar::DefCaption, &TGStatusBar::SetDefCaption);
  p.Property("HorAlign", &TGStatusBar::HorAlign, &TGStatusBar::SetHorAlign);
  p.Property("VerAlign", &TGStatusBar::VerAlign, &TGStatusBar::SetVerAlign);
  // Caption is a second name for the value published as Text.
  p.Property("Caption", &TGStatusBar::Text, &TGStatusBar::SetText);
  p.Property("PanelStyle", &TGStatusBar::PanelStyle, &TGStatusBar::SetPanelStyle);
  p.Property("FontBold", &TGStatusBar::FontBold, &TGStatusBar::SetFontBold);
}

void TGStatusBar::SetFontBold(bool bold) {
  // The caption font was made without an owner to tell, so the repaint is asked for here.
  TextFont()->SetBold(bold);
  Repaint();
}

}  // namespace components
