/*
 * Lays out a list of text lines as boxes of equal height stacked down the control. A change of the
 * list reaches LinesChanged through its OnChange event, which rewraps the lines when word wrap is
 * on and asks for a repaint. Wrapping rewrites the list itself, so PaintContent simply draws the
 * entries in order.
 */
#include "components/statictext.h"

#include "components/wordwrap.h"
#include "platform/gfx/textengine.h"

namespace components {

TGStaticText::TGStaticText(classes::TComponent* owner)
    : TGFontPanel(owner), lines_(std::make_unique<tAutoIncrementStringList>()) {
  lines_->OnChange = classes::TNotifyEvent::Bind<&TGStaticText::LinesChanged>(this);
}

void TGStaticText::Publish(classes::Publisher<TGStaticText>& p) {
  p.Property("Lines", &TGStaticText::Lines, &TGStaticText::SetLines);
  p.Property("LineHeight", &TGStaticText::LineHeight, &TGStaticText::SetLineHeight);
  p.Property("HorAlign", &TGStaticText::HorAlign, &TGStaticText::SetHorAlign);
  p.Property("VerAlign", &TGStaticText::VerAlign, &TGStaticText::SetVerAlign);
  p.Property("PanelStyle", &TGStaticText::PanelStyle, &TGStaticText::SetPanelStyle);
  p.Property("OnTradeObject", &TGStaticText::OnTradeObject);
  p.Property("WordWrap", &TGStaticText::WordWrap, &TGStaticText::SetWordWrap);
}

void TGStaticText::SetLines(classes::TStringList* lines) {
  if (lines) {
    lines_->Assign(lines);
  } else {
    lines_->Clear();
  }
}

void TGStaticText::SetLineHeight(int32_t height) {
  lineHeight_ = height;
  Repaint();
}

void TGStaticText::ScaleBounds(int32_t divY, int32_t mulY, int32_t divX, int32_t mulX) {
  TGFontPanel::ScaleBounds(divY, mulY, divX, mulX);
  // Rounded to a whole pixel: a height of 20 scaled by 3 over 2 becomes 30.
  lineHeight_ = ui::MulDivRound(lineHeight_, mulY, divY);
}

void TGStaticText::Loaded() {
  TGFontPanel::Loaded();
  if (wordWrap_) Wrap();
  Repaint();
}

void TGStaticText::LinesChanged(classes::TObject*) {
  if (wordWrap_) Wrap();
  Repaint();
}

void TGStaticText::Wrap() {
  Font()->ApplyCharset();
  const gfx::TFont& font = Font()->Font();
  std::vector<rtl::AnsiString> lines;
  lines.reserve(static_cast<size_t>(lines_->Count()));
  for (int i = 0; i < lines_->Count(); ++i) lines.push_back(lines_->Get(i));
  std::vector<rtl::AnsiString> wrapped =
      WrapLines(lines, Width(), [&font](std::string_view text) { return gfx::MeasureText(font, text).width; });
  // With the handler still attached, Clear and Add would call LinesChanged, which calls Wrap
  // again. It is put back on failure too, or later changes would no longer wrap or repaint.
  classes::TNotifyEvent notify = lines_->OnChange;
  lines_->OnChange = {};
  try {
    lines_->Clear();
    for (const rtl::AnsiString& line : wrapped) lines_->Add(line);
  } catch (...) {
    lines_->OnChange = notify;
    throw;
  }
  lines_->OnChange = notify;
}

void TGStaticText::PaintContent() {
  TRect r = ClientRect();
  const int64_t total = int64_t{lines_->Count()} * lineHeight_;
  int64_t top = r.top;
  // With a client height of 100 and a line height of 20, two centred lines start at 30 and seven
  // start at -20.
  if (VerAlign() == tvCenter) top = r.top + (r.Height() - total) / 2;
  else if (VerAlign() == tvBottom) top = r.top + r.Height() - total;
  for (int i = 0; i < lines_->Count(); ++i, top += lineHeight_) {
    // Boxes wholly outside the control draw nothing.
    if (top >= Height()) break;
    if (top + lineHeight_ <= 0) continue;
    // The two tests above keep top within int32_t here, so the cast loses nothing.
    DrawTextBox(*Font(), r.left, static_cast<int32_t>(top), r.Width(), lineHeight_, HorAlign(), VerAlign(),
                lines_->Get(i));
  }
}

}  // namespace components
