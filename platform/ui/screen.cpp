/*
 * Copies the screen bitmap's pixels and inverts the caret's visible part in the copy alone, the
 * one path by which every screenshot here is made.
 */
#include "platform/ui/screen.h"

#include "platform/gfx/canvas.h"
#include "platform/gfx/png.h"
#include "platform/ui/caret.h"
#include "platform/ui/windowstate.h"

namespace ui {

void ComposeScreen(const TRect& area, gfx::TBitmap& target) {
  TRect a = Intersect(area, ScreenRect());
  // An area reaching past the screen gives a smaller target, whose (0, 0) is the clipped corner.
  target.SetSize(a.Width(), a.Height());
  if (a.IsEmpty()) return;
  gfx::TCanvas& c = target.Canvas();
  c.BitBlt(0, 0, a.Width(), a.Height(), ScreenBitmap(), a.left, a.top, gfx::cmSrcCopy);
  TRect caret;
  if (!CaretShowing(caret)) return;
  // Keeps the caret from showing through windows that cover its own.
  TRegion shown = GetVisibleRegion(detail::State().caret.window);
  shown.IntersectWith(Intersect(caret, a));
  // Screen to target coordinates: with a.left 100, a caret at 105 inverts column 5.
  for (const TRect& r : shown.Rects())
    c.BitBlt(r.left - a.left, r.top - a.top, r.Width(), r.Height(), target, r.left - a.left, r.top - a.top,
             gfx::cmDstInvert);
}

gfx::TBitmap Screenshot() {
  gfx::TBitmap b;
  ComposeScreen(ScreenRect(), b);
  return b;
}

gfx::TBitmap Screenshot(HWND window) {
  gfx::TBitmap b;
  if (IsWindow(window)) ComposeScreen(GetScreenRect(window), b);
  return b;
}

void SaveScreenshot(const rtl::AnsiString& path) { gfx::SavePngFile(Screenshot(), path); }
void SaveScreenshot(HWND window, const rtl::AnsiString& path) { gfx::SavePngFile(Screenshot(window), path); }

}  // namespace ui
