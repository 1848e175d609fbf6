// The sample form of panels in a real X11 window, under an Xvfb of the test's own: the window shows exactly the
// pixels of the headless screen.
#include <gtest/gtest.h>

#include "components/components_testing.h"
#include "components/panels.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_testing.h"
#include "platform/ui/systemscreen.h"

// Last: the X headers' macros would clash with the headers above.
#include "platform/ui/x11_testing.h"

namespace components {
namespace {

TEST(PanelsInX11, TheWindowShowsTheHeadlessPixels) {
  ui::testing::TXvfb xvfb;
  if (!xvfb.Running()) GTEST_SKIP() << "no X server for this test: " << xvfb.Problem();
  testing::TSampleForm form;
  testing::BuildPanelSample(form);
  form.Show();
  ui::ProcessAllMessages();

  ui::TSystemScreen screen("panels", xvfb.Display());
  ui::SetPresenter(&screen);
  Display* display = XOpenDisplay(xvfb.Display().c_str());
  ASSERT_NE(display, nullptr);
  for (int i = 0; i < 20; ++i) {
    XSync(display, False);
    screen.PumpInput(10);
    ui::ProcessAllMessages();
  }
  // A repaint while the window shows goes to it as well.
  auto* wide = classes::As<TGPanel>(form.FindComponent("Wide"));
  ASSERT_NE(wide, nullptr);
  wide->SetColor(gfx::RGB(20, 180, 120));
  for (int i = 0; i < 10; ++i) {
    screen.PumpInput(10);
    ui::ProcessAllMessages();
  }
  XSync(display, False);

  const gfx::TBitmap headless = ui::Screenshot();
  const int differing = ui::testing::PixelsDiffering(display, screen.SystemWindow(form.Handle()), headless);
  XCloseDisplay(display);
  ui::SetPresenter(nullptr);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(testing::PixelAt(*wide, 50, 44), gfx::RGB(20, 180, 120));
  ui::SaveScreenshot(form.Handle(), ui::testing::OutputPath("components_x11_headless.png").c_str());
}

}  // namespace
}  // namespace components
