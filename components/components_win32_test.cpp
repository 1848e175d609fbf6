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

// A keypad button's caption goes up to the form as GM_INPUTCHAR; the form names the editor that takes it.
class TKeypad : public classes::TObject {
  ORB_CLASS(TKeypad, classes::TObject)

 public:
  void Press(classes::TObject* sender) {
    auto* b = classes::As<TGCustomButton>(sender);
    ui::SendMessage(b->Handle(), GM_INPUTCHAR, 0, static_cast<unsigned char>(b->Text()[0]));
  }
};

TEST_F(ComponentsWin32, KeypadTouchesAndKeysByTheirPlaceReachTheEditors) {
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
