// gallery.exe in its window on the Windows screen, driven from this process by the system's own input: the touches
// and keys of the headless gallery, made with SendInput at the places of the sample's controls, type the amount on
// the keypad and the guest's name in the Russian layout, and the window then shows what `gallery --headless
// --screenshot` writes, within the tolerance of the reference test (a pixel differs when a channel is more than 40
// apart; at most 1% may). Closing the window ends the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "components/registration.h"
#include "platform/gfx/gfx_testing.h"
#include "platform/gfx/png.h"
#include "platform/sys/process_testing.h"
#include "platform/ui/ui_testing.h"
#include "platform/ui/win32_testing.h"
#include "tools/gallery/galleryform.h"

// Last: windows.h's macros would rename the platform's names in the headers above; the colour ones are the
// graphics library's functions here.
#include <windows.h>
#undef GetRValue
#undef GetGValue
#undef GetBValue

namespace gallery {
namespace {

const std::string kSample = std::string(ORB_SOURCE_DIR) + "/tools/gallery/sample.form";
const char* const kClock = "10:42:17";

// gallery.exe lies beside this program.
std::string GalleryProgram() {
  char self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, n);
  return path.substr(0, path.find_last_of("\\/") + 1) + "gallery.exe";
}

struct WindowSearch {
  DWORD processId;
  ::HWND found;
};

BOOL CALLBACK TakeWindowOfProcess(::HWND w, LPARAM l) {
  auto* s = reinterpret_cast<WindowSearch*>(l);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(w, &owner);
  if (owner != s->processId || !::IsWindowVisible(w)) return TRUE;
  s->found = w;
  return FALSE;
}

// The visible window of the process, waiting up to `waitMs` for it.
::HWND WindowOf(DWORD processId, DWORD waitMs) {
  WindowSearch search{processId, nullptr};
  for (DWORD waited = 0; waited < waitMs && !search.found; waited += 50) {
    ::EnumWindows(&TakeWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    if (!search.found) ::Sleep(50);
  }
  return search.found;
}

// Pixels of the two pictures that differ by more than 40 in a channel (-1 for pictures of different sizes).
int Differing(const gfx::TBitmap& a, const gfx::TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int n = 0;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x) {
      const gfx::TColor p = a.Pixel(x, y), q = b.Pixel(x, y);
      n += std::abs(gfx::GetRValue(p) - gfx::GetRValue(q)) > 40 || std::abs(gfx::GetGValue(p) - gfx::GetGValue(q)) > 40 ||
           std::abs(gfx::GetBValue(p) - gfx::GetBValue(q)) > 40;
    }
  return n;
}

TEST(GalleryWindow, TouchedAndTypedThroughTheSystemItShowsItsHeadlessScreenshot) {
  std::string reason;
  if (!ui::testing::SystemScreenUsable(reason)) GTEST_SKIP() << reason;
  const std::string shot = ui::testing::OutputPath("gallery-window-headless.png");
  ASSERT_EQ(sys::testing::RunProgram({GalleryProgram(), "--headless", "--clock", kClock, "--screenshot", shot, kSample}),
            0);
  const gfx::TBitmap expected = gfx::testing::ReadPng(shot);
  ASSERT_FALSE(expected.Empty()) << shot;

  // Where the sample's controls lie: the form read here as the program reads it.
  components::LoadComponentLibrary();
  std::vector<TGalleryStep> steps;
  {
    TGalleryForm form;
    LoadForm(form, kSample.c_str());
    steps = TouchAndTypeSteps(form);
  }
  components::UnloadComponentLibrary();

  sys::testing::TChildProcess shown({GalleryProgram(), "--clock", kClock, kSample});
  ASSERT_TRUE(shown.Started());
  ::HWND window = WindowOf(shown.Id(), 30000);
  ASSERT_NE(window, nullptr) << "no window of gallery.exe";
  RECT r{};
  ::GetWindowRect(window, &r);
  EXPECT_EQ(r.right - r.left, expected.Width());
  EXPECT_EQ(r.bottom - r.top, expected.Height());
  for (const TGalleryStep& step : steps) {
    if (step.touch) {
      ui::testing::SendClick({r.left + step.point.x, r.top + step.point.y});
    } else {
      ui::testing::PressScanCode(ui::testing::ScanCodeOf(step.key));
    }
  }
  // The program takes the input in its own time: the window is read until it shows the screenshot's very pixels
  // (the same program draws both with the same engine), or until it has surely taken every step.
  gfx::TBitmap pixels;
  int differing = -1;
  for (int i = 0; i < 200 && differing != 0; ++i) {
    if (i > 0) ::Sleep(100);
    pixels = ui::testing::SystemWindowPixels(reinterpret_cast<uintptr_t>(window));
    differing = Differing(pixels, expected);
  }
  gfx::SavePngFile(pixels, ui::testing::OutputPath("gallery-window.png").c_str());
  EXPECT_GE(differing, 0);
  EXPECT_LE(differing, expected.Width() * expected.Height() / 100)
      << "compare " << ui::testing::OutputPath("gallery-window.png") << " with " << shot;

  ::PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(shown.Wait(30000), 0);
}

}  // namespace
}  // namespace gallery
