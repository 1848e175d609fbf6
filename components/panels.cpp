/*
 * TGPanel remembers a left press until the mouse is released or leaves, and a release that still
 * finds it moves the focus to a control inside. TGFontPanel holds a font and alignments, and its
 * setters ask for a repaint after storing them.
 */
#include "components/panels.h"

#include <vector>

namespace components {

// --- TGPanel ---

TGPanel::TGPanel(classes::TComponent* owner) : TBasePanel(owner) {
  ui::TControlStyle style = ControlStyle();
  SetControlStyle(style.Include(ui::csAcceptsControls));
}

// Runs before the members and base classes are torn down, so a handler can still read the panel.
TGPanel::~TGPanel() { OnDestroying(this); }

void TGPanel::Publish(classes::Publisher<TGPanel>& p) {
  p.Property("PanelStyle", &TGPanel::PanelStyle, &TGPanel::SetPanelStyle);
  p.Republish("ShadowWidth");
  p.Property("OnTradeObject", &TGPanel::OnTradeObject);
}

void TGPanel::DeclareMessages(ui::MessageDeclarer<TGPanel>& m) { m.Handle<&TGPanel::CMRelease>(ui::CM_RELEASE); }

void TGPanel::MousePressed(int32_t x, int32_t y) {
  pressed_ = true;
  TBasePanel::MousePressed(x, y);
}

void TGPanel::MouseLeft(int32_t, int32_t) { pressed_ = false; }

void TGPanel::MouseReleased(bool) {
  if (!pressed_) return;
  pressed_ = false;
  ui::TForm* form = ui::GetParentForm(this);
  // A focus already inside the panel stays where the user put it.
  if (!form || (form->ActiveControl() && ContainsControl(form->ActiveControl()))) return;
  // The first control inside, in tab order, that takes the focus (a tab stop), as Tab would find it.
  if (ui::TWinControl* first = FindNextControl(nullptr, true, true, false)) first->SetFocus();
}

// Nothing may touch the panel after this call.
void TGPanel::CMRelease(TMessage&) { delete this; }

// --- TGFontPanel ---

TGFontPanel::TGFontPanel(classes::TComponent* owner) : TBasePanel(owner) {}

void TGFontPanel::Publish(classes::Publisher<TGFontPanel>& p) {
  p.Property("Font", &TGFontPanel::Font, &TGFontPanel::SetFont);
}

void TGFontPanel::SetFont(TGFont* font) {
  // The panel's own font needs no copy, but the repaint below still follows.
  if (font && font != &font_) font_.CopyFrom(*font);
  Repaint();
}

void TGFontPanel::SetHorAlign(TextHorAlign align) {
  horAlign_ = align;
  Repaint();
}

void TGFontPanel::SetVerAlign(TextVerAlign align) {
  verAlign_ = align;
  Repaint();
}

}  // namespace components
