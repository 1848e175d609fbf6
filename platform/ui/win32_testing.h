// Tests of windows on the Windows screen (systemscreen.h): input faked with SendInput, which goes through the
// system's keyboard state and its window under the pointer as a person's input does, and a window's pixels as the
// desktop shows them. Under Wine the windows show through Wine's X11 driver on the display that scripts/wine-session
// starts for the windows flavour (DISPLAY); tests skip, saying why, without one. Tests that use the screen share the
// one desktop: their suites hold ctest's resource lock "system-screen" (orb_unit_tests' RESOURCE_LOCK), so that no two
// run at once.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/control.h"
#include "platform/ui/systemscreen.h"
#include "platform/ui/ui_testing.h"

namespace ui::testing {

// Whether windows show on a desktop this process can read back; false with the reason when not.
bool SystemScreenUsable(std::string& reason);

class Win32InputTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Takes away any presenter the test set.
  void TearDown() override;

  // Runs the loop until the system's messages are taken and handled.
  void Settle(TSystemScreen& screen);
  // A left click at a point of the desktop (the platform's screen lies over it from its top-left corner).
  void ClickAt(gfx::TPoint screenPoint);
  // A left click at the centre of the control.
  void Touch(const TControl& control);
};

// The system's input, as SendInput makes it. A key by its scan code alone, as a keyboard sends it (the system
// works out the virtual key from its active layout); a key as a program sends it, with a virtual key and a scan
// code of the caller's; and the scan code the system's keyboard has for a virtual key.
void SendScanCode(uint8_t scan, bool down, bool extended = false);
void PressScanCode(uint8_t scan, bool extended = false);
void PressProgramKey(uint8_t virtualKey, uint8_t scan);
uint8_t ScanCodeOf(uint8_t virtualKey);
void SendClick(gfx::TPoint desktopPoint);

// A system window (an HWND as TSystemScreen::SystemWindow answers it) as the system has it: its rectangle on the
// desktop, whether it still exists, the foreground window; and what the system may do to it: make it the
// foreground window, move and size it (as a person or another program may), ask it to close.
TRect SystemWindowRect(uintptr_t systemWindow);
bool SystemWindowExists(uintptr_t systemWindow);
uintptr_t ForegroundSystemWindow();
void ActivateSystemWindow(uintptr_t systemWindow);
void PlaceSystemWindow(uintptr_t systemWindow, const TRect& desktopRect);
void CloseSystemWindow(uintptr_t systemWindow);

// The pixels of the system window's client area as the desktop shows them (what covers it included); empty when
// they cannot be read.
gfx::TBitmap SystemWindowPixels(uintptr_t systemWindow);
// How many pixels of the system window's top-left corner, as large as `expected`, differ from it; -1 when the
// window cannot be read.
int PixelsDiffering(uintptr_t systemWindow, const gfx::TBitmap& expected);

}  // namespace ui::testing
