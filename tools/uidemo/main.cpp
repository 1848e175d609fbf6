// uidemo: a form with a few plain controls of the window platform. In a window (X11 on $DISPLAY, or the form's own
// window on Windows) it runs until the window is closed: click the tiles, Tab between the controls, type into the
// box. With --headless it clicks and types by itself and, with --screenshot FILE, writes the screen as a PNG.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "platform/gfx/textengine.h"
#include "platform/ui/caret.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/form.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/systemscreen.h"
#include "tools/uidemo/democontrols.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: uidemo [--headless] [--screenshot FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  std::string screenshot;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) {
      headless = true;
    } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      screenshot = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0) {
      Usage();
      return 0;
    } else {
      return Usage();
    }
  }
  int status = 0;
  try {
    ui::SetScreenSize(480, 320);
    ui::TForm form;
    form.SetBounds(0, 0, 480, 320);
    form.SetColor(gfx::RGB(236, 233, 216));
    auto* one = new uidemo::TTile(&form, "One", gfx::Rect(20, 20, 160, 110), gfx::RGB(180, 210, 250));
    new uidemo::TTile(&form, "Two", gfx::Rect(170, 20, 310, 110), gfx::RGB(190, 240, 190));
    new uidemo::TTile(&form, "Three", gfx::Rect(320, 20, 460, 110), gfx::RGB(250, 220, 170));
    auto* box = new uidemo::TTextBox(&form, gfx::Rect(20, 140, 460, 180));
    form.Show();
    one->SetFocus();

    if (headless) {
      ui::Click({240, 60});  // Two
      ui::Click({240, 60});
      ui::Click({40, 160});  // the text box
      ui::TypeText("Hello, Orbelin!");
      ui::ProcessAllMessages();
      std::printf("clicks on One: %d, text: %s\n", one->Clicks(), box->Text().c_str());
    } else {
      ui::TSystemScreen screen("uidemo");
      ui::SetPresenter(&screen);
      ui::RunUntil([&] { return screen.Closed(); }, UINT32_MAX);
      ui::SetPresenter(nullptr);
    }
    if (!screenshot.empty()) ui::SaveScreenshot(screenshot.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "uidemo: %s\n", e.what());
    status = 1;
  }
  gfx::ReleaseTextEngine();  // as the library's unload step does: nothing of fontconfig's is left at exit
  return status;
}
