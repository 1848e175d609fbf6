// The components in a real X11 window under an Xvfb of the test's own: touches on keypad buttons type into the
// numeric editor through GM_INPUTCHAR, and the text editor types its layout's letters whatever keyboard layout the
// X server has active.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/buttons.h"
#include "components/components_testing.h"
#include "components/numeditor.h"
#include "components/texteditor.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_testing.h"
#include "platform/ui/x11screen.h"

// Last: the X headers' macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace components {
namespace {

// A keypad button's caption goes up to the form as GM_INPUTCHAR; the form names the editor that takes it.
class TKeypad : public classes::TObject {
  ORB_CLASS(TKeypad, classes::TObject)

 public:
  void Press(classes::TObject* sender) {
    auto* b = classes::As<TGCustomButton>(sender);
    ui::SendMessage(b->Handle(), GM_INPUTCHAR, 0, static_cast<unsigned char>(b->Text()[0]));
  }
};

class ComponentsX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb_.Running()) GTEST_SKIP() << "no X server for this test: " << xvfb_.Problem();
    input_ = XOpenDisplay(xvfb_.Display().c_str());
    ASSERT_NE(input_, nullptr);
    int event, error, major, minor;
    if (!XTestQueryExtension(input_, &event, &error, &major, &minor)) GTEST_SKIP() << "the X server lacks XTEST";
  }
  void TearDown() override {
    ui::SetPresenter(nullptr);
    if (input_) XCloseDisplay(input_);
  }
  void Settle(ui::TX11Screen& screen) {
    XSync(input_, False);
    for (int i = 0; i < 20; ++i) {
      screen.PumpInput(10);
      ui::ProcessAllMessages();
    }
  }
  void Touch(const ui::TControl& c) {
    gfx::TPoint p = c.ClientToScreen({c.Width() / 2, c.Height() / 2});
    XTestFakeMotionEvent(input_, DefaultScreen(input_), p.x, p.y, 0);
    XTestFakeButtonEvent(input_, 1, True, 0);
    XTestFakeButtonEvent(input_, 1, False, 0);
  }
  void PressKeycode(KeyCode code) {
    XTestFakeKeyEvent(input_, code, True, 0);
    XTestFakeKeyEvent(input_, code, False, 0);
  }

  ui::testing::TXvfb xvfb_;
  Display* input_ = nullptr;
};

TEST_F(ComponentsX11, KeypadTouchesAndKeysOfAnyLayoutReachTheEditors) {
  testing::TTargetForm form;
  form.SetBounds(0, 0, 400, 300);
  form.SetColor(gfx::clWhite);
  auto* amount = new TNumEditor(&form);
  amount->SetBounds(10, 10, 180, 40);
  amount->SetParent(&form);
  auto* guest = new TGEditor(&form);
  guest->SetBounds(200, 10, 190, 40);
  guest->SetParent(&form);
  TKeypad keypad;
  std::vector<TGButton*> keys;
  for (const char* caption : {"4", "2", "7"}) {
    auto* key = new TGButton(&form);
    key->SetBounds(10 + 60 * static_cast<int>(keys.size()), 60, 56, 50);
    key->SetText(caption);
    key->OnButtonPress = TOnButtonPress::Bind<&TKeypad::Press>(&keypad);
    key->SetParent(&form);
    keys.push_back(key);
  }
  form.target = amount;
  form.Show();
  ui::ProcessAllMessages();
  ui::TX11Screen screen(xvfb_.Display(), "components test");
  ui::SetPresenter(&screen);
  Settle(screen);

  for (TGButton* key : {keys[0], keys[1], keys[2], keys[1]}) {
    Touch(*key);
    Settle(screen);
  }
  EXPECT_EQ(amount->Text(), "4272");

  // The X server's keyboard now types other letters on the keys Q and ' (a Latin a and a Cyrillic ze): the editor
  // still types the Russian layout's letters of those places, Й and Э.
  const KeyCode q = XKeysymToKeycode(input_, XK_q);
  const KeyCode quote = XKeysymToKeycode(input_, XK_apostrophe);
  ASSERT_NE(q, 0);
  ASSERT_NE(quote, 0);
  KeySym a[2] = {XK_a, XK_A};
  KeySym ze[2] = {XK_Cyrillic_ze, XK_Cyrillic_ZE};
  XChangeKeyboardMapping(input_, q, 2, a, 1);
  XChangeKeyboardMapping(input_, quote, 2, ze, 1);
  XSync(input_, False);
  Touch(*guest);
  Settle(screen);
  ASSERT_TRUE(guest->Focused());
  PressKeycode(q);
  PressKeycode(quote);
  Settle(screen);
  EXPECT_EQ(guest->Text(), "\xC9\xDD");

  // The window shows the headless pixels, caret included.
  gfx::TBitmap headless = ui::Screenshot();
  XImage* shot = XGetImage(input_, screen.Window(), 0, 0, static_cast<unsigned>(headless.Width()),
                           static_cast<unsigned>(headless.Height()), AllPlanes, ZPixmap);
  ASSERT_NE(shot, nullptr);
  int differing = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      unsigned long p = XGetPixel(shot, x, y);
      differing += gfx::RGB(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)) !=
                   headless.Pixel(x, y);
    }
  XDestroyImage(shot);
  EXPECT_EQ(differing, 0);
  ui::SaveScreenshot(ui::testing::OutputPath("components_x11.png").c_str());
}

}  // namespace
}  // namespace components
