// TTimeLabel: a label that shows the time of day in the system's short time format and keeps it current with a
// window timer; with Blink the separators vanish every other second.
#pragma once

#include "components/labels.h"
#include "platform/rtl/timeformat.h"

namespace components {

// Where the clock reads the time of day: the local time unless a host or a test sets its own source.
using TClockSource = rtl::TTimeOfDay (*)();
extern TClockSource ClockSource;

// The clock text of a time: the short time format, its ":" replaced by spaces when `blink` is set and the second
// is odd.
rtl::AnsiString ClockText(const rtl::TTimeOfDay& time, bool blink);

class TTimeLabel : public TGLabel {
  ORB_CLASS(TTimeLabel, TGLabel)
  ORB_MESSAGES(TTimeLabel)

 public:
  static constexpr uintptr_t kTimerId = 6;
  static constexpr uint32_t kTimerPeriod = 1000;  // ms

  explicit TTimeLabel(classes::TComponent* owner = nullptr) : TGLabel(owner) {}
  static void Publish(classes::Publisher<TTimeLabel>& p);

  bool Blink() const { return blink_; }
  void SetBlink(bool blink) { blink_ = blink; }
  bool TimerStarted() const { return timerStarted_; }

 protected:
  // The first frame paint sets the caption to the clock text and starts the timer.
  void PaintFrame() override;
  void WMTimer(ui::TMessage& m);
  // The window's timer goes with its window: a new window starts its own at its first paint.
  void WMDestroy(ui::TMessage& m);

 private:
  bool blink_ = true;
  bool timerStarted_ = false;
  rtl::AnsiString lastText_;
};

}  // namespace components
