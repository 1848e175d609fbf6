// Internal to the window layer: the state of the one screen and its windows, shared by the window, event loop,
// input and caret sources. Not for use outside platform/ui.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/region.h"
#include "platform/ui/childindex.h"
#include "platform/ui/eventloop.h"
#include "platform/ui/window.h"

namespace ui::detail {

// A window; its bounds (parent's client coordinates) and its place in the parent's index come with TIndexedChild.
struct TWindow : TIndexedChild {
  HWND handle = 0;
  TWindowTarget* target = nullptr;
  HWND parent = 0;
  std::vector<HWND> children;  // stacking order, back-most first
  // Place in the stacking order: siblings further in front have larger values (taken from TWindowState::nextZ
  // whenever the window joins the front of its siblings).
  uint64_t z = 0;
  // The children by place (childindex.h).
  TChildIndex childIndex;
  // GetVisibleRegion's answer for the geometry generation `visibleGeneration`.
  TRegion visible;
  uint64_t visibleGeneration = 0;
  bool shown = false;
  bool enabled = true;
  TRegion update;  // client coordinates
  bool erase = false;
  bool painting = false;
  TRegion paintRegion;  // client coordinates, while painting
  std::unique_ptr<gfx::TCanvas> canvas;
  uint64_t canvasGeneration = 0;  // geometry generation the canvas was prepared for
  bool canvasForPaint = false;
};

struct TPosted {
  enum Kind : uint8_t { kPosted, kKey, kMouse };
  Kind kind = kPosted;
  HWND window = 0;  // posted messages only; input finds its window when taken
  TMessage message;
  TPoint point;  // mouse input, screen coordinates
};

struct TTimer {
  HWND window;
  uintptr_t id;
  uint32_t period;
  uint32_t due;
};

struct TCaret {
  HWND window = 0;
  int32_t width = 0;
  int32_t height = 0;
  TPoint pos;        // client coordinates
  int hideCount = 1;  // shown while 0
  bool on = false;    // blink phase
  uint32_t nextToggle = 0;
};

struct TWindowState {
  TWindowState() { topIndex.Reset({0, 0, screen.Width(), screen.Height()}); }

  std::unordered_map<HWND, std::unique_ptr<TWindow>> windows;
  HWND nextHandle = 1;
  std::vector<HWND> topLevel;  // stacking order, back-most first
  // The top-level windows by place over the screen.
  TChildIndex topIndex;
  uint64_t nextZ = 0;
  gfx::TBitmap screen{1024, 768};
  // Counts changes of geometry, visibility and stacking, so that window canvases and visible regions know when to
  // refresh.
  uint64_t generation = 1;

  HWND focus = 0;
  HWND capture = 0;
  HWND active = 0;
  HWND hover = 0;
  TPoint mouse;
  // Key states, bit 7 down and bit 0 toggled: as of the key message being handled, and as of the last input.
  uint8_t keys[256] = {};
  uint8_t asyncKeys[256] = {};

  std::deque<TPosted> queue;
  std::vector<TTimer> timers;
  std::function<uint32_t()> clock;
  TCaret caret;
  uint32_t caretBlink = 500;
  TScreenPresenter* presenter = nullptr;
  // The program's handler of exceptions that the loop's work lets out (null: the platform's own).
  TExceptionHandler exceptionHandler;
  // Screen area changed since the last presentation, screen coordinates, while a presenter is set: the region, and
  // the rectangles marked since it was last brought up to date (joined in one step, however many there are).
  TRegion dirty;
  std::vector<TRect> dirtyPending;
  // Made on first use: the canvas for a window that is gone, which touches nothing.
  std::unique_ptr<gfx::TCanvas> nowhere;
};

// Made on first use; ReleaseWindowState frees it (every window is gone by then), and the next use starts afresh.
TWindowState& State();
void ReleaseWindowState();
// The window of the handle, or null.
TWindow* Find(HWND window);
// Marks a screen area as changed for the presenter (nothing without one: setting one marks the whole screen).
void MarkDirty(const TRect& screenRect);
// The changed screen area, and no more of it pending.
TRegion TakeDirty();
// GetVisibleRegion, kept with the window until the geometry changes.
const TRegion& VisibleRegion(TWindow& w);
// Adds the screen area to the update region of every visible window it shows in (with erase).
void InvalidateScreenArea(const TRect& screenRect);
// Called when a window goes away: focus, capture, hover, active window, timers, caret and posted messages let go.
void ForgetWindow(HWND window);
uint32_t Now();
// Takes the next queued entry's window and sends it the message (the loop's step for one entry).
void RunQueued(TPosted& entry);
// The caret's blink step: answers whether it toggled.
bool BlinkCaret();
// Marks the caret's screen area as changed.
void MarkCaretDirty();

}  // namespace ui::detail
