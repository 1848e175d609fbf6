/*
 * Two custom controls that paint their whole area themselves from their current state. Clicks and
 * focus changes only invalidate, and the next Paint reads the counter, text and focus afresh. The
 * text box also keeps a caret that exists only while it has the focus and is placed again after
 * each typed character.
 */
#include "tools/uidemo/democontrols.h"

#include "platform/ui/caret.h"

namespace uidemo {

using namespace ui;

TTile::TTile(TWinControl* parent, const char* caption, TRect bounds, TColor color) : TCustomControl(parent) {
  SetControlStyle({csCaptureMouse, csClickEvents, csOpaque, csFocusOnClick});
  SetBoundsRect(bounds);
  SetColor(color);
  SetCaption(caption);
  SetTabStop(true);
  SetParent(parent);
}

void TTile::DeclareMessages(MessageDeclarer<TTile>& m) {
  // Entering and leaving share one handler, because Paint works out the frame from Focused().
  m.Handle<&TTile::CMFocus>(CM_ENTER);
  m.Handle<&TTile::CMFocus>(CM_EXIT);
  m.Handle<&TTile::CNKeyDown>(CN_KEYDOWN);
}

void TTile::Paint() {
  gfx::TCanvas& c = Canvas();
  c.Brush().Style = gfx::TBrushStyle::bsSolid;
  c.Brush().Color = ColorToRGB(Color());
  c.FillRect({0, 0, Width(), Height()});
  c.Brush().Color = Focused() ? gfx::clBlack : gfx::clGray;
  // With the focus, three nested frames are drawn, each one pixel further in: on a tile 140 wide,
  // i = 2 spans 2 to 138.
  for (int i = 0; i < (Focused() ? 3 : 1); ++i) c.FrameRect({i, i, Width() - i, Height() - i});
  c.Brush().Style = gfx::TBrushStyle::bsClear;
  c.Font().SetName("Arial");
  c.Font().SetSize(12);
  c.Font().SetColor(gfx::clBlack);
  AnsiString text = Caption() + " (" + AnsiString(std::to_string(clicks_).c_str()) + ")";
  gfx::TSize size = c.TextExtent(text.View());
  c.TextOut((Width() - size.cx) / 2, (Height() - size.cy) / 2, text.View());
}

void TTile::Click() {
  ++clicks_;
  Invalidate();
}

void TTile::CMFocus(TMessage&) { Invalidate(); }

void TTile::CNKeyDown(TMessage& m) {
  // Space and Enter count as a click and are marked handled; other keys go on to the inherited
  // handler.
  if (m.WParam == VK_SPACE || m.WParam == VK_RETURN) {
    Click();
    m.Result = 1;
    return;
  }
  InheritedMessage<TTile>(this, m);
}

TTextBox::TTextBox(TWinControl* parent, TRect bounds) : TCustomControl(parent) {
  SetControlStyle({csOpaque, csFocusOnClick, csCaptureMouse});
  SetBoundsRect(bounds);
  SetColor(gfx::clWhite);
  SetTabStop(true);
  SetParent(parent);
}

void TTextBox::DeclareMessages(MessageDeclarer<TTextBox>& m) {
  m.Handle<&TTextBox::WMChar>(WM_CHAR);
  m.Handle<&TTextBox::WMSetFocus>(WM_SETFOCUS);
  m.Handle<&TTextBox::WMKillFocus>(WM_KILLFOCUS);
}

void TTextBox::Paint() {
  gfx::TCanvas& c = Canvas();
  c.Brush().Style = gfx::TBrushStyle::bsSolid;
  c.Brush().Color = gfx::clWhite;
  c.FillRect({0, 0, Width(), Height()});
  c.Brush().Color = Focused() ? gfx::clNavy : gfx::clGray;
  c.FrameRect({0, 0, Width(), Height()});
  c.Brush().Style = gfx::TBrushStyle::bsClear;
  c.Font().SetName("Arial");
  c.Font().SetSize(12);
  // "Wg" has a tall letter and a descender, so the line keeps its height whatever the text, even
  // when empty. The margin of 6 and the font must match PlaceCaret, or the caret drifts from the
  // text.
  c.TextOut(6, (Height() - c.TextHeight("Wg")) / 2, Text().View());
}

void TTextBox::PlaceCaret() {
  gfx::TCanvas& c = Canvas();
  // Set again here because the width must be measured in the font that Paint uses. A text 50
  // pixels wide puts the caret at x = 56.
  c.Font().SetName("Arial");
  c.Font().SetSize(12);
  int32_t h = c.TextHeight("Wg");
  SetCaretPos(6 + c.TextWidth(Text().View()), (Height() - h) / 2);
}

void TTextBox::WMChar(TMessage& m) {
  char ch = static_cast<char>(m.WParam);
  AnsiString text = Text();
  if (ch == '\b') {
    if (!text.IsEmpty()) text = AnsiString(text.View().substr(0, text.Length() - 1));
  } else if (static_cast<unsigned char>(ch) >= ' ') {
    text = text + AnsiString(std::string_view(&ch, 1));
  }
  SetText(text);
  // Must follow SetText, as the position is measured from the new text.
  PlaceCaret();
}

void TTextBox::WMSetFocus(TMessage& m) {
  InheritedMessage<TTextBox>(this, m);
  // The caret has to exist before it is placed and shown; WMKillFocus destroys it again.
  CreateCaret(Handle(), 2, Canvas().TextHeight("Wg"));
  PlaceCaret();
  ShowCaret(Handle());
  Invalidate();
}

void TTextBox::WMKillFocus(TMessage& m) {
  InheritedMessage<TTextBox>(this, m);
  DestroyCaret();
  Invalidate();
}

}  // namespace uidemo
