// The headless screen: what the screen shows (the screen bitmap with the caret over it), whole or for one window,
// and as PNG files.
#pragma once

#include "platform/gfx/bitmap.h"
#include "platform/rtl/ansistring.h"
#include "platform/ui/window.h"

namespace ui {

// The screen as it shows now.
gfx::TBitmap Screenshot();
// The window's rectangle of the screen as it shows now (what covers the window included); empty for no window.
gfx::TBitmap Screenshot(HWND window);
// The screen or a window as a PNG file.
void SaveScreenshot(const rtl::AnsiString& path);
void SaveScreenshot(HWND window, const rtl::AnsiString& path);
// The area of the screen as it shows now, into `target` at (0, 0) (sized to the area).
void ComposeScreen(const TRect& area, gfx::TBitmap& target);

}  // namespace ui
