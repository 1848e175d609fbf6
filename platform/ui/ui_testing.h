// Helpers of the window platform's tests: a clock the test moves, a clean screen per test, a control that records
// its messages and paints one colour.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/customcontrol.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/form.h"

namespace ui::testing {

// A loop clock that moves only when the test says so.
class TManualClock {
 public:
  TManualClock() {
    SetClock([this] { return now_; });
  }
  ~TManualClock() { SetClock(nullptr); }
  void Advance(uint32_t ms) { now_ += ms; }
  uint32_t Now() const { return now_; }

 private:
  uint32_t now_ = 1000;
};

// Every message a control got, as "Name:WHAT" lines, in one list shared by a test's controls.
using TMessageLog = std::vector<std::string>;
std::string MessageName(uint32_t msg);

// A custom control that paints itself in one colour, records the messages named in `watched` and the update
// region of each paint (screen coordinates), and takes the focus on a click.
class TSwatch : public TCustomControl {
  ORB_CLASS(TSwatch, TCustomControl)

 public:
  TSwatch(TWinControl* parent, const char* name, TRect bounds, TColor color, TMessageLog* log = nullptr);
  void WndProc(TMessage& m) override;

  std::vector<uint32_t> watched;
  TColor fill;  // what Paint fills with (Color at creation); changing it invalidates nothing
  std::vector<std::vector<TRect>> paints;  // GetPaintRects of each paint
  std::vector<WPARAM> keys;                // the virtual keys of its key downs
  int clicks = 0;

 protected:
  void Paint() override;
  void Click() override { ++clicks; }

 private:
  TMessageLog* log_;
};

// The path of a file in the tests' output folder under the build folder (made when missing).
std::string OutputPath(const std::string& name);

}  // namespace ui::testing
