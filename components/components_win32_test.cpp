// The components on the Windows screen, driven by the system's own input (SendInput): the sample form of panels
// shows the headless pixels in its window, touches on keypad buttons type into the numeric editor through
// GM_INPUTCHAR, and keys typed through the system's keyboard state reach the text editor as its layout's letters,
// whatever virtual keys the system's layout makes of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/buttons.h"
#include "components/components_testing.h"
#include "components/numeditor.h"
#include "components/texteditor.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/screen.h"
#include "platform/ui/systemscreen.h"
#include "platform/ui/ui_testing.h"
#include "platform/ui/win32_testing.h"

namespace components {
namespace {

using ComponentsWin32 = ui::testing::Win32InputTest;

TEST_F(ComponentsWin32, ThePanelSampleShowsTheHeadlessPixels) {
  testing::TSampleForm form;
  testing::BuildPanelSample(form);
  form.Show();
  ui::ProcessAllMessages();
  ui::TSystemScreen screen("panels");
  ui::SetPresenter(&screen);
  Settle(screen);
  // A repaint while the window shows goes to it as well.
  auto* wide = classes::As<TGPanel>(form.FindComponent("Wide"));
  ASSERT_NE(wide, nullptr);
  wide->SetColor(gfx::RGB(20, 180, 120));
  Settle(screen);
  EXPECT_EQ(ui::testing::PixelsDiffering(screen.SystemWindow(form.Handle()), ui::Screenshot(form.Handle())), 0);
  EXPECT_EQ(testing::PixelAt(*wide, 50, 44), gfx::RGB(20, 180, 120));
}

TEST_F(ComponentsWin32, KeypadTouchesAndKeysByTheirPlaceReachTheEditors) {
  testing::TKeypadForm form;
  TNumEditor* amount = form.amount;
  TGEditor* guest = form.guest;
  const std::vector<TGButton*>& keys = form.keys;
  ui::ProcessAllMessages();
  ui::TSystemScreen screen("components test");
  ui::SetPresenter(&screen);
  Settle(screen);

  for (TGButton* key : {keys[0], keys[1], keys[2], keys[1]}) {
    Touch(*key);
    Settle(screen);
  }
  EXPECT_EQ(amount->Text(), "4272");

  // The keys at the places of Q and ' as a keyboard sends them (scan codes alone), and the key at the place of W as
  // a program sends it with the virtual key that a French layout has there (Z): the editor types the Russian
  // layout's letters of those places, Й, Э and Ц.
  Touch(*guest);
  Settle(screen);
  ASSERT_TRUE(guest->Focused());
  ui::testing::PressScanCode(0x10);
  ui::testing::PressScanCode(0x28);
  ui::testing::PressProgramKey('Z', 0x11);
  Settle(screen);
  EXPECT_EQ(guest->Text(), "\xC9\xDD\xD6");

  // The window shows the headless pixels, caret included.
  EXPECT_EQ(ui::testing::PixelsDiffering(screen.SystemWindow(form.Handle()), ui::Screenshot(form.Handle())), 0);
  ui::SaveScreenshot(form.Handle(), ui::testing::OutputPath("components_win32.png").c_str());
}

}  // namespace
}  // namespace components
