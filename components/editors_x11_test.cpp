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
#include "platform/ui/systemscreen.h"

// Last: the X headers' macros would clash with the headers above.
#include "platform/ui/x11_testing.h"

#include <X11/keysym.h>

namespace components {
namespace {

using ComponentsX11 = ui::testing::X11InputTest;

TEST_F(ComponentsX11, KeypadTouchesAndKeysOfAnyLayoutReachTheEditors) {
  testing::TKeypadForm form;
  TNumEditor* amount = form.amount;
  TGEditor* guest = form.guest;
  const std::vector<TGButton*>& keys = form.keys;
  ui::ProcessAllMessages();
  ui::TSystemScreen screen("components test", xvfb_.Display());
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
  EXPECT_EQ(ui::testing::PixelsDiffering(input_, screen.SystemWindow(form.Handle()), headless), 0);
  ui::SaveScreenshot(ui::testing::OutputPath("components_x11.png").c_str());
}

}  // namespace
}  // namespace components
