/*
 * Checks, against a real X server, that faked mouse and key input reaches the right control and
 * that the X window shows the same pixels as the headless screen. The fixture holds a client
 * connection that fakes input and reads pixels, while the screen under test opens its own. Faked
 * input has no effect on the controls until Settle has pumped it and run the message loop, so the
 * expectations come after that call.
 */
#include "platform/ui/x11screen.h"

#include <gtest/gtest.h>

#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_testing.h"

// Last: the X headers' macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace ui {
namespace {

using testing::TMessageLog;
using testing::TSwatch;
using testing::TXvfb;

// Records the virtual keys of its key downs.
class TKeyLog : public TSwatch {
  ORB_CLASS(TKeyLog, TSwatch)

 public:
  using TSwatch::TSwatch;
  std::vector<WPARAM> keys;
  // Logs before handing on, so the record does not depend on what the base class does with the
  // message.
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_KEYDOWN) keys.push_back(m.WParam);
    TSwatch::WndProc(m);
  }
};

class X11Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb_.Running()) GTEST_SKIP() << "no X server for this test: " << xvfb_.Problem();
    input_ = XOpenDisplay(xvfb_.Display().c_str());
    ASSERT_NE(input_, nullptr);
    int event, error, major, minor;
    if (!XTestQueryExtension(input_, &event, &error, &major, &minor)) GTEST_SKIP() << "the X server lacks XTEST";
  }
  void TearDown() override {
    if (input_) XCloseDisplay(input_);
  }
  // Runs the loop until the X server's events are taken and handled.
  void Settle(TX11Screen& screen) {
    // Flushes the faked events and waits for the server to take them; left in this connection's
    // buffer, they would not be there for the screen to pump.
    XSync(input_, False);
    for (int i = 0; i < 20; ++i) {
      screen.PumpInput(10);
      ProcessAllMessages();
    }
  }
  void ClickAt(int x, int y) {
    XTestFakeMotionEvent(input_, DefaultScreen(input_), x, y, 0);
    XTestFakeButtonEvent(input_, 1, True, 0);
    XTestFakeButtonEvent(input_, 1, False, 0);
  }
  // XTEST presses keys by code, so the symbol is looked up first; no modifier is held, hence XK_q
  // stands for the bare key.
  void Key(KeySym sym) {
    KeyCode code = XKeysymToKeycode(input_, sym);
    XTestFakeKeyEvent(input_, code, True, 0);
    XTestFakeKeyEvent(input_, code, False, 0);
  }

  TXvfb xvfb_;
  Display* input_ = nullptr;
};

TEST_F(X11Screen, AClickReachesTheControlUnderItAndTheWindowShowsTheHeadlessPixels) {
  TMessageLog log;
  TForm form;
  form.SetBounds(40, 30, 400, 300);
  form.SetColor(gfx::clSilver);
  auto* left = new TKeyLog(&form, "Left", gfx::Rect(20, 20, 180, 120), gfx::clRed, &log);
  auto* right = new TKeyLog(&form, "Right", gfx::Rect(200, 20, 380, 120), gfx::RGB(30, 90, 200), &log);
  auto* strip = new TSwatch(&form, "Strip", gfx::Rect(20, 150, 380, 280), gfx::RGB(250, 240, 10), &log);
  (void)strip;
  left->watched = right->watched = {WM_LBUTTONDOWN, WM_LBUTTONUP};
  form.Show();
  ProcessAllMessages();

  TX11Screen screen(xvfb_.Display(), "ui test");
  SetPresenter(&screen);
  Settle(screen);

  // The form starts at (40, 30), so this is (250, 60) inside it: within Right's 200 to 380 by 20
  // to 120, and clear of Left, which ends at 180.
  ClickAt(40 + 250, 30 + 60);  // on Right
  Settle(screen);
  EXPECT_EQ(log, (TMessageLog{"Right:LDOWN", "Right:LUP"}));
  EXPECT_EQ(right->clicks, 1);
  EXPECT_TRUE(right->Focused());
  EXPECT_EQ(left->clicks, 0);

  // Keys arrive as virtual keys by their place on the keyboard.
  Key(XK_q);
  Key(XK_5);
  Key(XK_Return);
  Settle(screen);
  EXPECT_EQ(right->keys, (std::vector<WPARAM>{'Q', '5', VK_RETURN}));

  // The window's pixels are the headless screen's.
  right->fill = gfx::RGB(0, 160, 90);
  right->Invalidate();
  Settle(screen);
  gfx::TBitmap headless = Screenshot();
  XImage* shot = XGetImage(input_, screen.Window(), 0, 0, static_cast<unsigned>(headless.Width()),
                           static_cast<unsigned>(headless.Height()), AllPlanes, ZPixmap);
  ASSERT_NE(shot, nullptr);
  int differing = 0;
  for (int y = 0; y < headless.Height(); ++y)
    for (int x = 0; x < headless.Width(); ++x) {
      unsigned long p = XGetPixel(shot, x, y);
      TColor c = gfx::RGB(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p));
      differing += c != headless.Pixel(x, y);
    }
  XDestroyImage(shot);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(headless.Pixel(40 + 250, 30 + 60), gfx::RGB(0, 160, 90));
  SaveScreenshot(testing::OutputPath("x11_headless.png").c_str());
  // The local screen is destroyed before the form, being declared later, so it is unset here while
  // the pointer is still valid.
  SetPresenter(nullptr);
}

TEST(X11ScreenOpen, AMissingDisplayIsAClearError) {
  EXPECT_THROW(TX11Screen(":9999"), rtl::EOSError);
}

}  // namespace
}  // namespace ui
