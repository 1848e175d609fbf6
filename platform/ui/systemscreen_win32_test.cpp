// The Windows screen: each top-level form a USER32 window of its own, driven by the system's own input.
#include "platform/ui/systemscreen.h"

#include <gtest/gtest.h>

#include "platform/gfx/png.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_testing.h"
#include "platform/ui/win32_testing.h"

namespace ui {
namespace {

using testing::ForegroundSystemWindow;
using testing::SystemWindowPixels;
using testing::SystemWindowRect;
using testing::TMessageLog;
using testing::TSwatch;

using Win32Screen = testing::Win32InputTest;

TEST_F(Win32Screen, AClickReachesTheControlUnderItKeysGoByTheirPlaceAndTheWindowShowsTheHeadlessPixels) {
  TMessageLog log;
  TForm form;
  form.SetBounds(40, 30, 400, 300);
  form.SetColor(gfx::clSilver);
  auto* left = new TSwatch(&form, "Left", gfx::Rect(20, 20, 180, 120), gfx::clRed, &log);
  auto* right = new TSwatch(&form, "Right", gfx::Rect(200, 20, 380, 120), gfx::RGB(30, 90, 200), &log);
  new TSwatch(&form, "Strip", gfx::Rect(20, 150, 380, 280), gfx::RGB(250, 240, 10), &log);
  left->watched = right->watched = {WM_LBUTTONDOWN, WM_LBUTTONUP};
  form.Show();
  ProcessAllMessages();

  TSystemScreen screen("ui test");
  SetPresenter(&screen);
  Settle(screen);
  const uintptr_t window = screen.SystemWindow(form.Handle());
  ASSERT_NE(window, 0u);
  EXPECT_EQ(SystemWindowRect(window), gfx::Bounds(40, 30, 400, 300));
  EXPECT_EQ(ForegroundSystemWindow(), window);

  ClickAt({40 + 250, 30 + 60});  // on Right
  Settle(screen);
  EXPECT_EQ(log, (TMessageLog{"Right:LDOWN", "Right:LUP"}));
  EXPECT_EQ(right->clicks, 1);
  EXPECT_TRUE(right->Focused());
  EXPECT_EQ(left->clicks, 0);

  // Keys arrive as virtual keys by their place on the keyboard: scan codes alone as a keyboard sends them, and a
  // program's key whose virtual key is what another layout (French) has at the place of Q.
  testing::PressScanCode(0x10);  // Q
  testing::PressScanCode(0x06);  // 5
  testing::PressScanCode(0x1C);  // Enter
  testing::PressScanCode(0x53, true);  // Delete between the blocks (without the flag: the pad's full stop)
  testing::PressProgramKey('A', 0x10);
  Settle(screen);
  EXPECT_EQ(right->keys, (std::vector<WPARAM>{'Q', '5', VK_RETURN, VK_DELETE, 'Q'}));

  // The window's pixels are the headless screen's, repaints included.
  right->fill = gfx::RGB(0, 160, 90);
  right->Invalidate();
  Settle(screen);
  const gfx::TBitmap headless = Screenshot(form.Handle());
  EXPECT_EQ(testing::PixelsDiffering(window, headless), 0);
  EXPECT_EQ(headless.Pixel(250, 60), gfx::RGB(0, 160, 90));
  gfx::SavePngFile(SystemWindowPixels(window), testing::OutputPath("win32_window.png").c_str());
}

TEST_F(Win32Screen, EachFormIsAWindowOfItsOwnThatFollowsThePlatformAndTheSystem) {
  TForm back, front;
  back.SetBounds(10, 10, 300, 200);
  back.SetColor(gfx::clRed);
  auto* strip = new TSwatch(&back, "Strip", gfx::Rect(0, 0, 300, 20), gfx::clBlue);
  strip->SetAlign(alBottom);
  front.SetBounds(200, 120, 300, 200);
  front.SetColor(gfx::clLime);
  back.Show();
  front.Show();
  ProcessAllMessages();
  TSystemScreen screen("two forms");
  SetPresenter(&screen);
  Settle(screen);
  const uintptr_t backWindow = screen.SystemWindow(back.Handle()), frontWindow = screen.SystemWindow(front.Handle());
  ASSERT_NE(backWindow, 0u);
  ASSERT_NE(frontWindow, 0u);
  EXPECT_NE(backWindow, frontWindow);
  EXPECT_EQ(ForegroundSystemWindow(), frontWindow);
  // Where they overlap, the desktop shows the front one.
  EXPECT_EQ(SystemWindowPixels(backWindow).Pixel(250, 150), gfx::clLime);

  // The platform activates the back form: its window comes to the front and becomes the system's active one.
  back.Show();
  Settle(screen);
  EXPECT_EQ(GetActiveWindow(), back.Handle());
  EXPECT_EQ(ForegroundSystemWindow(), backWindow);
  EXPECT_EQ(SystemWindowPixels(backWindow).Pixel(250, 150), gfx::clRed);

  // The system activates the front form's window: the platform's active form follows.
  testing::ActivateSystemWindow(frontWindow);
  Settle(screen);
  EXPECT_EQ(GetActiveWindow(), front.Handle());
  EXPECT_EQ(ActiveForm(), &front);

  // The platform moves a form; the system sizes the other: each follows the other side.
  front.SetBounds(300, 150, 250, 180);
  Settle(screen);
  EXPECT_EQ(SystemWindowRect(frontWindow), gfx::Bounds(300, 150, 250, 180));
  testing::PlaceSystemWindow(backWindow, gfx::Bounds(20, 30, 280, 240));
  Settle(screen);
  EXPECT_EQ(back.BoundsRect(), gfx::Bounds(20, 30, 280, 240));
  EXPECT_EQ(strip->BoundsRect(), gfx::Rect(0, 220, 280, 240));  // laid out again at the bottom
  EXPECT_EQ(testing::PixelsDiffering(backWindow, Screenshot(back.Handle())), 0);

  // A hidden form has no window; closing one tells the program, whose forms stay.
  front.Hide();
  Settle(screen);
  EXPECT_EQ(screen.SystemWindow(front.Handle()), 0u);
  EXPECT_FALSE(testing::SystemWindowExists(frontWindow));
  EXPECT_FALSE(screen.Closed());
  testing::CloseSystemWindow(backWindow);
  Settle(screen);
  EXPECT_TRUE(screen.Closed());
  EXPECT_TRUE(back.Visible());
  EXPECT_TRUE(testing::SystemWindowExists(backWindow));
}

TEST(Win32ScreenOpen, ANamedDisplayIsAClearError) {
  EXPECT_THROW(TSystemScreen("x", ":9999"), rtl::EOSError);
}

}  // namespace
}  // namespace ui
