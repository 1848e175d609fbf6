/*
 * Draws one line of text, and one flag, hintShown_, decides whether the hint or the caption is
 * drawn. Storing a caption, SetHintShown and the focus message change the flag. GetDisplayText and
 * PaintContent both test it together with an empty hint, so text and colour agree. A press hands
 * the focus to an associated control, whose pointer Notification clears when that control goes
 * away.
 */
#include "components/labels.h"

#include "platform/ui/form.h"

namespace components {

TGCustomLabel::TGCustomLabel(classes::TComponent* owner) : TGFontPanel(owner), hintColor_(DefHintColor) {}

void TGCustomLabel::DeclareMessages(ui::MessageDeclarer<TGCustomLabel>& m) {
  m.Handle<&TGCustomLabel::GMFocusChanged>(GM_FOCUSCHANGED);
}

void TGCustomLabel::SetHintColor(TColor color) {
  hintColor_ = color;
  // A colour read from a stream leaves the flag alone, so the order of the two properties in the
  // stream does not matter.
  if (!HasState(classes::csReading)) useGlobalHintColor_ = false;
}

void TGCustomLabel::SetHintShown(bool shown) {
  if (hintShown_ == shown) return;
  hintShown_ = shown;
  Repaint();
}

void TGCustomLabel::SetAssociatedControl(ui::TWinControl* control) {
  if (associatedControl_ == control) return;
  if (associatedControl_) associatedControl_->RemoveFreeNotification(this);
  associatedControl_ = control;
  if (control) control->FreeNotification(this);
}

void TGCustomLabel::Notification(classes::TComponent* component, classes::TOperation operation) {
  TGFontPanel::Notification(component, operation);
  if (operation == classes::opRemove && component == associatedControl_) associatedControl_ = nullptr;
}

void TGCustomLabel::SetCaptionText(const rtl::AnsiString& text) {
  caption_ = text;
  // Nothing is repainted here; callers such as SetCaption do that afterwards.
  hintShown_ = HasState(classes::csReading) && text.IsEmpty();
}

void TGCustomLabel::GetDisplayText(rtl::AnsiString& text) const {
  text = hintShown_ && !Hint().IsEmpty() ? Hint() : caption_;
}

void TGCustomLabel::PaintContent() {
  TColor color;
  if (Enabled()) {
    color = hintShown_ && !Hint().IsEmpty() ? (useGlobalHintColor_ ? DefHintColor : hintColor_) : Font()->Color();
  } else {
    // Grey text would vanish on a grey label, hence silver there.
    color = Color() == gfx::clGray ? gfx::clSilver : gfx::clGray;
  }
  // The colour goes into a copy, so the label's own font keeps its colour for later paints.
  TGFont font;
  font.CopyFrom(*Font());
  font.SetColor(color);
  TRect r = ClientRect();
  const int32_t shift = TextShift();
  DrawTextBox(font, r.left, r.top, r.Width(), r.Height(), HorAlign(), VerAlign(), DisplayText(), shift);
}

void TGCustomLabel::MousePressed(int32_t x, int32_t y) {
  TGFontPanel::MousePressed(x, y);
  if (associatedControl_ && associatedControl_->Visible() && associatedControl_->Enabled() &&
      associatedControl_->CanFocus())
    associatedControl_->SetFocus();
}

void TGCustomLabel::GMFocusChanged(ui::TMessage& m) {
  if (m.WParam == 1 && hintShown_) {
    hintShown_ = false;
    Repaint();
  }
  ui::InheritedMessage<TGCustomLabel>(this, m);
}

void TGLabel::Publish(classes::Publisher<TGLabel>& p) {
  p.Property("HorAlign", &TGLabel::HorAlign, &TGLabel::SetHorAlign);
  p.Property("VerAlign", &TGLabel::VerAlign, &TGLabel::SetVerAlign);
  p.Property("Caption", &TGLabel::Caption, &TGLabel::SetCaption);
  p.Property("PanelStyle", &TGLabel::PanelStyle, &TGLabel::SetPanelStyle);
  p.Property("Hint", &TGLabel::Hint, &TGLabel::SetHint);
  p.Property("HintColor", &TGLabel::HintColor, &TGLabel::SetHintColor).Type(classes::ColorTypeInfo());
  p.Property("UseGlobalHintColor", &TGLabel::UseGlobalHintColor, &TGLabel::SetUseGlobalHintColor);
}

void TGLabel::SetCaption(const rtl::AnsiString& text) {
  // An empty text over an empty caption stops here, so a hint that is showing stays.
  if (text == Caption()) return;
  SetCaptionText(text);
  Repaint();
}

}  // namespace components
