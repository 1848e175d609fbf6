// TSystemScreen: the window platform on the system's own screen. Set as the event loop's presenter, it shows what
// changed on the platform's screen and, while the loop waits, turns the system's mouse and keyboard into the
// platform's input. Keys go by their physical place (XKB's key names on X11, the keyboard's scan codes on Windows),
// so that a key gives the same virtual key code whatever keyboard layout the system has active: the letters come
// from the component library's own layouts. The numeric pad gives its digits while the system's Num Lock is on and
// its navigation keys otherwise. Timers, the caret, painting and focus stay the platform's: the system only shows
// the pixels and brings the input.
//
// One implementation per system, chosen by the build:
//   - X11 (systemscreen_x11.cpp): one X window at (0, 0), of the screen's size, shows the whole screen.
//   - Windows (systemscreen_win32.cpp): every visible top-level window is a USER32 window of its own, a pop-up
//     without a frame at the window's place on the desktop (the platform's screen lies over the desktop from its
//     top-left corner). It keeps the window's pixels in a DIB section, copies what changes to the window at once
//     and answers WM_PAINT from them, and follows the platform's stacking order and active window. The system
//     activating one of them activates the platform's window, and a window the system moves or resizes moves or
//     resizes its platform window (WM_MOVE and WM_SIZE). The process declares no DPI awareness: the platform draws
//     at 96 DPI and the system scales where the desktop has more.
//
// One thread: the one that runs the event loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/eventloop.h"

namespace ui {

class TSystemScreen : public TScreenPresenter {
 public:
  // Opens the system's screen and shows the platform's screen on it; `title` names the system's windows.
  // `display` is the X display to open (empty: $DISPLAY); Windows has the one desktop of its session, and there the
  // name must be empty. rtl::EOSError "Cannot open X display <name>" / "Cannot open display <name>" when the display
  // cannot be opened, "Cannot create a window: <system's text>" when the system makes no window.
  explicit TSystemScreen(const std::string& title = "Orbelin", const std::string& display = "");
  ~TSystemScreen() override;
  TSystemScreen(const TSystemScreen&) = delete;
  TSystemScreen& operator=(const TSystemScreen&) = delete;

  void Present(const TRegion& changed) override;
  bool PumpInput(uint32_t waitMs) override;

  // The person closed a window (the X window's close button; on Windows the close command of a form's window,
  // Alt+F4 or the task bar's). The platform's windows stay; the program decides.
  bool Closed() const;
  // The system's window that shows the top-level window `window` now, 0 when none does: the X window (X11, which
  // shows every window at its screen place), or the HWND of the window's own USER32 window (Windows, whose client
  // area's (0, 0) is the window's).
  uintptr_t SystemWindow(HWND window) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
