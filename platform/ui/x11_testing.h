// Tests of windows under a real X server: an Xvfb of the test's own, a client connection that fakes input with
// XTEST, and a comparison of a window's pixels with the headless screen's. Include this header last: the X
// headers' macros would clash with headers after them.
#pragma once

#include <gtest/gtest.h>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/control.h"
#include "platform/ui/ui_testing.h"
#include "platform/ui/systemscreen.h"

#include <X11/Xlib.h>

namespace ui::testing {

// A fixture with its own Xvfb and an input connection to it. Tests skip, saying why, where there is no Xvfb or the
// server lacks XTEST. TearDown takes away any presenter the test set.
// An X server of the test's own: Xvfb on a free display number (it picks one itself), stopped at destruction.
class TXvfb {
 public:
  TXvfb(int width = 1024, int height = 768);
  ~TXvfb();
  TXvfb(const TXvfb&) = delete;
  TXvfb& operator=(const TXvfb&) = delete;
  // False when Xvfb is not installed or did not start; Problem() says why.
  bool Running() const { return pid_ > 0; }
  const std::string& Problem() const { return problem_; }
  // ":N".
  const std::string& Display() const { return display_; }

 private:
  int pid_ = -1;
  std::string display_;
  std::string problem_;
};

class X11InputTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the loop until the X server's events are taken and handled.
  void Settle(TSystemScreen& screen);
  // A left click at a point of the screen.
  void ClickAt(gfx::TPoint screenPoint);
  // A left click at the centre of the control.
  void Touch(const TControl& control);
  void PressKeycode(KeyCode code);
  void PressKey(KeySym sym) { PressKeycode(XKeysymToKeycode(input_, sym)); }

  TXvfb xvfb_;
  Display* input_ = nullptr;
};

// How many pixels of the X window's top-left corner, as large as `expected`, differ from it; -1 when the window
// cannot be read.
int PixelsDiffering(Display* display, uintptr_t window, const gfx::TBitmap& expected);

}  // namespace ui::testing
