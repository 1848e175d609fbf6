/*
 * Builds the forms that the component tests drive and records what reaches them. A keypad button's
 * press sends a character message from the button's window; the form is asked for a target, names
 * an editor's window, and logs the other library messages that arrive. The panel sample is a fixed
 * layout whose panels are found again by name, and a pixel reader checks what was drawn.
 */
#include "components/components_testing.h"

#include <algorithm>
#include <string>

#include "components/panels.h"
#include "platform/ui/window.h"

namespace components::testing {

TTargetForm::TTargetForm() = default;

// A target question is answered here and goes neither to the log nor to the base class. Other
// messages are logged before the base class handles them, so a logged copy holds the result as it
// came in.
void TTargetForm::WndProc(ui::TMessage& m) {
  if (m.Msg == GM_GETTARGET) {
    ++questions;
    // Copied, so that a test can read it after the sender's message is gone; a question without a
    // message leaves the previous copy, which `choose` then gets.
    if (m.WParam) asked = *reinterpret_cast<const ui::TMessage*>(m.WParam);
    ui::TWinControl* to = choose ? choose(asked) : target;
    m.Result = to && to->HandleAllocated() ? to->Handle() : 0;
    return;
  }
  const bool library = m.Msg >= GM_BASE && m.Msg < GM_ROUTED_END;
  if (library || m.Msg == ui::CN_KEYDOWN) received.push_back(m);
  TForm::WndProc(m);
  // `answer` fills in only where the base class left 0, so a result set there wins.
  if (library && m.Result == 0) m.Result = answer;
}

int TTargetForm::Count(uint32_t msg) const {
  return static_cast<int>(std::count_if(received.begin(), received.end(), [msg](const ui::TMessage& m) {
    return m.Msg == msg;
  }));
}

void TSampleForm::Publish(classes::Publisher<TSampleForm>& p) {
  p.Property("Color", &TSampleForm::Color, &TSampleForm::SetColor).Type(classes::ColorTypeInfo());
  p.Property("Left", &TSampleForm::Left, &TSampleForm::SetLeft);
  p.Property("Top", &TSampleForm::Top, &TSampleForm::SetTop);
  p.Property("Width", &TSampleForm::Width, &TSampleForm::SetWidth);
  p.Property("Height", &TSampleForm::Height, &TSampleForm::SetHeight);
}

TKeypadForm::TKeypadForm() {
  SetBounds(0, 0, 400, 300);
  SetColor(gfx::clWhite);
  amount = new TNumEditor(this);
  amount->SetBounds(10, 10, 180, 40);
  amount->SetParent(this);
  guest = new TGEditor(this);
  guest->SetBounds(200, 10, 190, 40);
  guest->SetParent(this);
  for (const char* caption : {"4", "2", "7"}) {
    auto* key = new TGButton(this);
    // `keys` still lacks this button, so its size is the column: left edges 10, 70 and 130.
    key->SetBounds(10 + 60 * static_cast<int>(keys.size()), 60, 56, 50);
    key->SetText(caption);
    key->OnButtonPress = TOnButtonPress::Bind<&TKeypadForm::Press>(this);
    key->SetParent(this);
    keys.push_back(key);
  }
  target = amount;
  Show();
}

void TKeypadForm::Press(classes::TObject* sender) {
  auto* b = classes::As<TGCustomButton>(sender);
  // Only the caption's first character is sent; the cast keeps a character above 0x7F from
  // becoming a negative parameter.
  ui::SendMessage(b->Handle(), GM_INPUTCHAR, 0, static_cast<unsigned char>(b->Text()[0]));
}

// The form owns the panel even when `parent` is another panel, so nested ones are also found by
// name on the form.
TGPanel* AddPanel(ui::TForm& form, ui::TWinControl* parent, const char* name, gfx::TRect bounds, TPanelStyle style,
                  int32_t border, int32_t shadow, gfx::TColor color) {
  auto* p = new TGPanel(&form);
  p->SetName(name);
  p->SetBoundsRect(bounds);
  p->SetPanelStyle(style);
  p->SetBorderWidth(border);
  p->SetShadowWidth(shadow);
  p->SetColor(color);
  p->SetParent(parent);
  return p;
}

void BuildPanelSample(TSampleForm& form) {
  form.SetName("PanelSample");
  form.SetBounds(0, 0, 560, 300);
  form.SetColor(gfx::RGB(245, 245, 235));
  TGPanel* strip = AddPanel(form, &form, "Strip", gfx::Bounds(0, 0, 560, 36), ps3dGrad, 0, 0, gfx::RGB(40, 90, 160));
  strip->SetAlign(ui::alTop);
  const TPanelStyle styles[] = {ps3d, ps3dPressed, ps3dGrad, ps3dGradPressed, psNormal, psNumberPanel, psButtonPressed};
  const gfx::TColor colours[] = {gfx::RGB(70, 130, 180), gfx::RGB(200, 120, 40), gfx::clSilver};
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 7; ++i) {
      // Names are row then column, "P00" to "P16". Row 0 has no border and a shadow of 1, row 1 a
      // border of 1 and a shadow of 3.
      std::string name = "P" + std::to_string(row) + std::to_string(i);
      TGPanel* p = AddPanel(form, &form, name.c_str(), gfx::Bounds(8 + i * 78, 46 + row * 78, 72, 70), styles[i],
                            row, 1 + row * 2, colours[row]);
      if (row == 1) p->SetBorderColor(gfx::RGB(90, 20, 20));
    }
  TGPanel* holder = AddPanel(form, &form, "Holder", gfx::Bounds(8, 204, 300, 88), ps3d, 1, 2, colours[2]);
  AddPanel(form, holder, "Inner1", gfx::Bounds(10, 10, 130, 66), ps3dGrad, 1, 0, gfx::RGB(30, 140, 70));
  TGPanel* inner2 = AddPanel(form, holder, "Inner2", gfx::Bounds(150, 10, 136, 66), ps3dPressed, 0, 3, colours[1]);
  AddPanel(form, inner2, "Deep", gfx::Bounds(20, 16, 90, 30), ps3dGradPressed, 1, 0, gfx::RGB(120, 40, 150));
  // Face and border both have no colour, so this panel shows what the drawing falls back to.
  AddPanel(form, &form, "Fallback", gfx::Bounds(320, 204, 110, 88), psNormal, 2, 0, gfx::clNone)
      ->SetBorderColor(gfx::clNone);
  AddPanel(form, &form, "Wide", gfx::Bounds(440, 204, 112, 88), ps3d, 3, 4, gfx::RGB(250, 210, 60));
}

gfx::TColor PixelAt(const ui::TControl& control, int32_t x, int32_t y) {
  // The bitmap covers the whole screen, so the client point must be converted first.
  gfx::TPoint p = control.ClientToScreen({x, y});
  return ui::ScreenBitmap().Pixel(p.x, p.y);
}

}  // namespace components::testing
