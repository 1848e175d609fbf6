// gallery: a touch-screen form of the component library, read from a component stream file. In a window (X11 on
// $DISPLAY, or the form's own window on Windows) it runs until the window is closed: touch the keypad with the
// mouse, click the guest editor and type (the letters come from the Russian layout whatever the keyboard's
// layout). With --headless it touches and types by itself and, with --screenshot FILE, writes the screen as a PNG. --clock HH:MM:SS stops the clock at that time
// (and the caret's blinking with it), for screenshots that can be compared. --write-sample FILE writes the built-in
// sample form as a stream file and ends; without a FORM file the built-in sample is shown. An error that a handler
// raises (an amount too large for cents entry) shows in the status bar and on the standard error stream; the form
// goes on.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "components/registration.h"
#include "components/timelabel.h"
#include "platform/gfx/textengine.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/systemscreen.h"
#include "tools/gallery/galleryform.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: gallery [--headless] [--screenshot FILE] [--clock HH:MM:SS] [FORM]\n"
               "       gallery --write-sample FILE\n");
  return 2;
}

rtl::TTimeOfDay gFixedTime;
rtl::TTimeOfDay FixedTime() { return gFixedTime; }

bool ParseClock(const char* text, rtl::TTimeOfDay& t) {
  return std::sscanf(text, "%d:%d:%d", &t.hour, &t.minute, &t.second) == 3 && t.hour >= 0 && t.hour < 24 &&
         t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60;
}

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  std::string screenshot, formFile, sampleFile;
  bool fixedClock = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) {
      headless = true;
    } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      screenshot = argv[++i];
    } else if (std::strcmp(argv[i], "--write-sample") == 0 && i + 1 < argc) {
      sampleFile = argv[++i];
    } else if (std::strcmp(argv[i], "--clock") == 0 && i + 1 < argc) {
      if (!ParseClock(argv[++i], gFixedTime)) return Usage();
      fixedClock = true;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      Usage();
      return 0;
    } else if (argv[i][0] != '-' && formFile.empty()) {
      formFile = argv[i];
    } else {
      return Usage();
    }
  }
  components::LoadComponentLibrary();
  int status = 0;
  try {
    ui::SetScreenSize(640, 400);
    if (fixedClock) {
      components::ClockSource = &FixedTime;
      ui::SetClock([] { return 1000u; });
    }
    gallery::TGalleryForm form;
    if (!sampleFile.empty()) {
      gallery::MakeSampleForm(form);
      gallery::SaveForm(form, sampleFile.c_str());
    } else {
      if (formFile.empty()) {
        gallery::MakeSampleForm(form);
      } else {
        gallery::LoadForm(form, formFile.c_str());
      }
      gallery::TGalleryErrors errors(form);
      form.Show();
      ui::ProcessAllMessages();
      if (headless) {
        gallery::TouchAndType(form);
      } else {
        ui::TSystemScreen screen("Orbelin gallery");
        ui::SetPresenter(&screen);
        ui::RunUntil([&] { return screen.Closed(); }, UINT32_MAX);
        ui::SetPresenter(nullptr);
      }
      ui::ProcessAllMessages();
      if (!screenshot.empty()) ui::SaveScreenshot(screenshot.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gallery: %s\n", e.what());
    status = 1;
  }
  components::UnloadComponentLibrary();
  ui::SetClock(nullptr);
  gfx::ReleaseTextEngine();  // as the library's unload step does: nothing of fontconfig's is left at exit
  return status;
}
