// Windows: handles to rectangles on the screen that receive messages. A window has a parent (a top-level window has
// none and lies on the screen), bounds in its parent's client coordinates (the client area is the whole window, its
// top-left corner is client (0, 0)), a visible and an enabled state, and a place in the stacking order of its
// siblings (the last created or brought to the top lies in front). Windows clip their children and their siblings:
// every screen pixel belongs to at most one window, the front-most visible one there.
//
// Painting: each window keeps an update region (client coordinates) of what needs painting, with a flag asking for
// the background to be erased first. The event loop sends WM_PAINT to windows whose update region is not empty;
// BeginPaint hands a canvas clipped to the visible part of that region and empties it. Windows paint straight into
// the one screen bitmap (ScreenBitmap), through canvases whose origin is their client origin.
//
// All windows belong to the thread that runs the event loop; nothing here is locked.
#pragma once

#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/region.h"
#include "platform/ui/messages.h"

namespace ui {

using gfx::TPoint;
using gfx::TRect;
using gfx::TRegion;

// What receives a window's messages: the control that owns it.
class TWindowTarget {
 public:
  virtual void WindowProc(TMessage& message) = 0;

 protected:
  ~TWindowTarget() = default;
};

// --- The screen ---
// The screen's pixels, into which every window paints. 1024 x 768 at start.
gfx::TBitmap& ScreenBitmap();
TRect ScreenRect();
// A new size destroys nothing; every window is repainted.
void SetScreenSize(int32_t width, int32_t height);

// --- Window lifetime and tree ---
// A new hidden, enabled window in front of its siblings. `parent` 0 makes a top-level window.
HWND CreateWindow(TWindowTarget* target, HWND parent, const TRect& bounds);
// Destroys the window and its children (children first, each told WM_DESTROY); the area it covered is repainted.
void DestroyWindow(HWND window);
bool IsWindow(HWND window);
HWND GetParent(HWND window);
// Moves the window under another parent (0: top-level), in front of its new siblings.
void SetParent(HWND window, HWND parent);
// The top-level window that holds `window` (itself for a top-level one); 0 for no window.
HWND GetTopLevel(HWND window);
// Children in stacking order, the back-most first.
std::vector<HWND> GetChildren(HWND window);
// Top-level windows in stacking order, the back-most first.
std::vector<HWND> GetTopLevelWindows();
void BringWindowToTop(HWND window);
bool IsChild(HWND parent, HWND window);

// --- Geometry ---
// Bounds in the parent's client coordinates (the screen's for a top-level window).
TRect GetWindowBounds(HWND window);
void SetWindowBounds(HWND window, const TRect& bounds);
// (0, 0, width, height).
TRect GetClientRect(HWND window);
// The window's rectangle in screen coordinates.
TRect GetScreenRect(HWND window);
TPoint ClientToScreen(HWND window, TPoint point);
TPoint ScreenToClient(HWND window, TPoint point);
// The front-most visible and enabled window that holds the screen point (children before parents; a disabled
// child leaves the point to its parent); 0 when none.
HWND WindowFromPoint(TPoint screenPoint);

// --- State ---
void ShowWindow(HWND window, bool show);
// The window's own visible flag.
bool IsWindowShown(HWND window);
// The window and all its ancestors are visible.
bool IsWindowVisible(HWND window);
void EnableWindow(HWND window, bool enable);
bool IsWindowEnabled(HWND window);

// --- Painting ---
// Adds the rectangle (client coordinates; null: the whole client area) to the update region; `erase` asks for
// WM_ERASEBKGND before the paint.
void InvalidateRect(HWND window, const TRect* rect, bool erase);
void InvalidateRegion(HWND window, const TRegion& region, bool erase);
// Removes the rectangle (null: everything) from the update region.
void ValidateRect(HWND window, const TRect* rect);
// The update region, client coordinates.
TRegion GetUpdateRegion(HWND window);
// The part of the screen where the window shows, screen coordinates: its rectangle cut to its ancestors, less its
// visible children and the visible siblings in front of it and of each ancestor. Empty when not visible.
TRegion GetVisibleRegion(HWND window);
// What needs painting and shows, screen coordinates: during a paint (between BeginPaint and EndPaint) the region
// being painted, otherwise the visible part of the update region.
std::vector<TRect> GetPaintRects(HWND window);

struct TPaintStruct {
  HWND window = 0;
  // The region being painted, client coordinates, and the smallest rectangle holding it.
  TRegion region;
  TRect paintRect;
  // The background still needs erasing (WM_ERASEBKGND was asked for and not answered non-zero).
  bool erase = false;
};
// Starts a paint: takes the update region as the paint region, empties the update region, sends WM_ERASEBKGND (WParam:
// the window's canvas) when an erase was asked for, and answers the window's canvas clipped to what is painted.
gfx::TCanvas& BeginPaint(HWND window, TPaintStruct& paint);
void EndPaint(HWND window, const TPaintStruct& paint);
// Sends WM_PAINT now when the update region is not empty. A window that did not paint, or whose paint let an
// exception out (which passes on), is taken as painted.
void UpdateWindow(HWND window);
// The window's canvas: origin at its client origin, held to its visible region (to the region being painted during
// a paint). Its own clip, brush, pen and font are the caller's; BeginPaint resets origin and clip.
gfx::TCanvas& GetWindowCanvas(HWND window);

// --- Messages ---
// Runs the message through the window's target now and answers its result; 0 for no window.
LRESULT SendMessage(HWND window, uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
void SendMessage(HWND window, TMessage& message);
// What a window does with a message nobody handled: WM_PAINT validates, WM_CLOSE destroys, the rest answers 0.
void DefWindowProc(HWND window, TMessage& message);

}  // namespace ui
