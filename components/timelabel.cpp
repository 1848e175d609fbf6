/*
 * Shows the clock by setting the label's caption from ClockText. The first frame paint with a
 * window sets the caption and starts the timer; a tick for a visible label then compares a fresh
 * text with lastText_ and sets the caption only when they differ.
 */
#include "components/timelabel.h"

#include <string>

#include "platform/rtl/locale.h"
#include "platform/ui/eventloop.h"

namespace components {

TClockSource ClockSource = &rtl::LocalTimeOfDay;

rtl::AnsiString ClockText(const rtl::TTimeOfDay& time, bool blink) {
  std::string format(rtl::ShortTimeFormat().View());
  // Works on a copy of the format, so the colons are gone before the time is put in.
  if (blink && time.second % 2 == 1)
    for (char& c : format)
      if (c == ':') c = ' ';
  return rtl::FormatTime(format, time);
}

void TTimeLabel::Publish(classes::Publisher<TTimeLabel>& p) {
  p.Property("Blink", &TTimeLabel::Blink, &TTimeLabel::SetBlink).Default(true);
}

void TTimeLabel::DeclareMessages(ui::MessageDeclarer<TTimeLabel>& m) {
  m.Handle<&TTimeLabel::WMTimer>(ui::WM_TIMER);
  m.Handle<&TTimeLabel::WMDestroy>(ui::WM_DESTROY);
}

void TTimeLabel::PaintFrame() {
  if (!timerStarted_ && HandleAllocated()) {
    lastText_ = ClockText(ClockSource(), blink_);
    SetCaption(lastText_);
    ui::SetTimer(Handle(), kTimerId, kTimerPeriod);
    timerStarted_ = true;
  }
  TGLabel::PaintFrame();
}

void TTimeLabel::WMTimer(ui::TMessage& m) {
  if (m.WParam != kTimerId) {
    ui::InheritedMessage<TTimeLabel>(this, m);
    return;
  }
  // A hidden label catches up on the first tick after it is shown.
  if (!Visible()) return;
  rtl::AnsiString text = ClockText(ClockSource(), blink_);
  if (text == lastText_) return;
  lastText_ = text;
  SetCaption(text);
}

void TTimeLabel::WMDestroy(ui::TMessage& m) {
  timerStarted_ = false;
  ui::InheritedMessage<TTimeLabel>(this, m);
}

}  // namespace components
