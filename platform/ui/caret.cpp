/*
 * Keeps the one caret record in State() and marks its screen rectangle dirty whenever its look or
 * place changes. BlinkCaret flips the phase once its time has come, moving or showing the caret
 * restarts the on phase, and CaretShowing tells a painter whether and where to draw it.
 */
#include "platform/ui/caret.h"

#include "platform/ui/windowstate.h"

namespace ui {

using detail::Find;
using detail::State;

namespace detail {

bool BlinkCaret() {
  TCaret& c = State().caret;
  if (!Find(c.window) || c.hideCount > 0) return false;
  uint32_t now = Now();
  // The signed difference survives the tick count's wrap: with nextToggle 0xFFFFFFFB and now 5 it
  // is 10, so the toggle is due.
  if (static_cast<int32_t>(now - c.nextToggle) < 0) return false;
  c.on = !c.on;
  // Counted from now, so a late call toggles once instead of catching up on missed phases.
  c.nextToggle = now + State().caretBlink;
  MarkCaretDirty();
  return true;
}

void MarkCaretDirty() {
  TCaret& c = State().caret;
  if (!Find(c.window)) return;
  TPoint origin = ClientToScreen(c.window, c.pos);
  MarkDirty(gfx::Bounds(origin.x, origin.y, c.width, c.height));
}

}  // namespace detail

namespace {
// The caret shows from now on for a whole on phase.
void Restart() {
  detail::TCaret& c = State().caret;
  c.on = true;
  c.nextToggle = detail::Now() + State().caretBlink;
}
}  // namespace

bool CreateCaret(HWND window, int32_t width, int32_t height) {
  if (!Find(window)) return false;
  DestroyCaret();
  detail::TCaret& c = State().caret;
  c = detail::TCaret{};
  c.window = window;
  c.width = width;
  c.height = height;
  return true;
}

bool DestroyCaret() {
  detail::TCaret& c = State().caret;
  if (!c.window) return false;
  // Must come before the reset, which wipes the window and position that the rectangle is worked
  // out from.
  detail::MarkCaretDirty();
  c = detail::TCaret{};
  return true;
}

bool SetCaretPos(int32_t x, int32_t y) {
  detail::TCaret& c = State().caret;
  if (!c.window) return false;
  // Marks the old place, and the second call the new one; without both, a stale bar could stay on
  // the screen.
  detail::MarkCaretDirty();
  c.pos = {x, y};
  Restart();
  detail::MarkCaretDirty();
  return true;
}

TPoint GetCaretPos() { return State().caret.pos; }

bool ShowCaret(HWND window) {
  detail::TCaret& c = State().caret;
  // A surplus ShowCaret is refused at 0, so it cannot be saved up against a later HideCaret.
  if (!c.window || c.window != window || c.hideCount == 0) return false;
  if (--c.hideCount == 0) {
    Restart();
    detail::MarkCaretDirty();
  }
  return true;
}

bool HideCaret(HWND window) {
  detail::TCaret& c = State().caret;
  if (!c.window || c.window != window) return false;
  // Only the step from 0 to 1 changes the screen. After two hides, the first ShowCaret returns
  // true but the caret stays hidden.
  if (c.hideCount++ == 0) detail::MarkCaretDirty();
  return true;
}

uint32_t GetCaretBlinkTime() { return State().caretBlink; }
// At 0 a toggle would be due at every BlinkCaret call. A toggle already scheduled keeps its time.
void SetCaretBlinkTime(uint32_t ms) { State().caretBlink = ms > 0 ? ms : 1; }

bool CaretShowing(TRect& screenRect) {
  const detail::TCaret& c = State().caret;
  if (!Find(c.window) || c.hideCount > 0 || !c.on || !IsWindowVisible(c.window)) return false;
  TPoint origin = ClientToScreen(c.window, c.pos);
  screenRect = gfx::Bounds(origin.x, origin.y, c.width, c.height);
  return !screenRect.IsEmpty();
}

}  // namespace ui
