// TX11Screen: shows the screen in one X11 window of the screen's size and turns X input into the window platform's
// input: keys by their physical place (the X server's key names), so that a key gives the same virtual key code
// whatever keyboard layout the server has active; the numeric pad gives its digits while the server's Num Lock is
// on and its navigation keys otherwise. Set it as the event loop's presenter; the loop then repaints the X window
// with what changed and pumps X input while it waits. One thread: the one that runs the event loop.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/eventloop.h"

namespace ui {

class TX11Screen : public TScreenPresenter {
 public:
  // Opens the display (empty: $DISPLAY), maps a window at (0, 0) of the screen's size titled `title`, and waits
  // until it shows. rtl::EOSError "Cannot open X display <name>" when the display cannot be opened.
  explicit TX11Screen(const std::string& displayName = "", const std::string& title = "Orbelin");
  ~TX11Screen() override;
  TX11Screen(const TX11Screen&) = delete;
  TX11Screen& operator=(const TX11Screen&) = delete;

  void Present(const TRegion& changed) override;
  bool PumpInput(uint32_t waitMs) override;

  // The X window's id.
  unsigned long Window() const;
  // The person closed the window.
  bool Closed() const { return closed_; }

 private:
  struct Impl;
  Impl* impl_;
  bool closed_ = false;
};

}  // namespace ui
