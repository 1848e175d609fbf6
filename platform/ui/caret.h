// The caret: one blinking solid bar for the thread's windows, owned by one window at a time. It starts hidden;
// ShowCaret and HideCaret count (it shows while every HideCaret has its ShowCaret). It is not painted into the
// screen bitmap: screenshots and the presenter lay it over the screen, inverting the pixels under it in its
// blink phase, cut to its window's visible region.
#pragma once

#include <cstdint>

#include "platform/ui/window.h"

namespace ui {

// Replaces any caret with a new hidden one of the size for the window.
bool CreateCaret(HWND window, int32_t width, int32_t height);
bool DestroyCaret();
// Client coordinates of the caret's window.
bool SetCaretPos(int32_t x, int32_t y);
TPoint GetCaretPos();
// Only the caret's own window may show or hide it.
bool ShowCaret(HWND window);
bool HideCaret(HWND window);
// Half a blink period in ms: the caret is on for this long, then off for as long. 500 at start.
uint32_t GetCaretBlinkTime();
void SetCaretBlinkTime(uint32_t ms);
// Whether the caret shows on the screen right now (visible and in the on phase), and where (screen coordinates).
bool CaretShowing(TRect& screenRect);

}  // namespace ui
