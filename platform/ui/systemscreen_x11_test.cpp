/*
 * Sends clicks and key presses to a form through a test X display, checks which control gets them,
 * and compares the X window's pixels with the headless screenshot. The form is shown before the
 * screen becomes the presenter, and the input is settled before its effects are checked. A
 * separate test expects an exception when the display cannot be opened.
 */
#include "platform/ui/systemscreen.h"

#include <gtest/gtest.h>

#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_testing.h"

// Last: the X headers' macros would clash with the headers above.
#include "platform/ui/x11_testing.h"

#include <X11/keysym.h>

namespace ui {
namespace {

using testing::TMessageLog;
using testing::TSwatch;
using testing::TXvfb;

using X11Screen = testing::X11InputTest;

TEST_F(X11Screen, AClickReachesTheControlUnderItAndTheWindowShowsTheHeadlessPixels) {
  TMessageLog log;
  TForm form;
  form.SetBounds(40, 30, 400, 300);
  form.SetColor(gfx::clSilver);
  auto* left = new TSwatch(&form, "Left", gfx::Rect(20, 20, 180, 120), gfx::clRed, &log);
  auto* right = new TSwatch(&form, "Right", gfx::Rect(200, 20, 380, 120), gfx::RGB(30, 90, 200), &log);
  auto* strip = new TSwatch(&form, "Strip", gfx::Rect(20, 150, 380, 280), gfx::RGB(250, 240, 10), &log);
  (void)strip;
  // Naming just the button messages keeps paints and mouse moves out of the log, so it can be
  // compared whole.
  left->watched = right->watched = {WM_LBUTTONDOWN, WM_LBUTTONUP};
  form.Show();
  ProcessAllMessages();

  // Declared after the form, so it is destroyed first and gives up its place as presenter while
  // the form still exists.
  TSystemScreen screen("ui test", xvfb_.Display());
  SetPresenter(&screen);
  Settle(screen);

  // The point is (250, 60) in the form; Right spans 200 to 380 across and 20 to 120 down, while
  // Left ends at 180.
  ClickAt({40 + 250, 30 + 60});  // on Right
  Settle(screen);
  EXPECT_EQ(log, (TMessageLog{"Right:LDOWN", "Right:LUP"}));
  EXPECT_EQ(right->clicks, 1);
  EXPECT_TRUE(right->Focused());
  EXPECT_EQ(left->clicks, 0);

  // Keys arrive as virtual keys by their place on the keyboard.
  PressKey(XK_q);
  PressKey(XK_5);
  PressKey(XK_Return);
  Settle(screen);
  EXPECT_EQ(right->keys, (std::vector<WPARAM>{'Q', '5', VK_RETURN}));

  // The window's pixels are the headless screen's.
  right->fill = gfx::RGB(0, 160, 90);
  right->Invalidate();
  Settle(screen);
  gfx::TBitmap headless = Screenshot();
  EXPECT_EQ(testing::PixelsDiffering(input_, screen.SystemWindow(form.Handle()), headless), 0);
  // Two equally stale pictures would also match, so the new colour is checked by itself.
  EXPECT_EQ(headless.Pixel(40 + 250, 30 + 60), gfx::RGB(0, 160, 90));
  SaveScreenshot(testing::OutputPath("x11_headless.png").c_str());
}

TEST(X11ScreenOpen, AMissingDisplayIsAClearError) {
  EXPECT_THROW(TSystemScreen("x", ":9999"), rtl::EOSError);
}

}  // namespace
}  // namespace ui
