#include "platform/ui/window.h"

#include <algorithm>

#include "platform/rtl/neverdestroyed.h"
#include "platform/ui/windowstate.h"

namespace ui {

using detail::Find;
using detail::State;
using detail::TWindow;

namespace detail {

namespace {
// Made on first use and freed by the window platform's unload step, never by an exit handler.
constinit rtl::ReleasedAtUnload<TWindowState> gState;
}  // namespace

TWindowState& State() { return *gState; }

void ReleaseWindowState() { gState.Release(); }

TWindow* Find(HWND window) {
  if (window == 0) return nullptr;
  auto& map = State().windows;
  auto it = map.find(window);
  return it == map.end() ? nullptr : it->second.get();
}

void MarkDirty(const TRect& screenRect) {
  TRect r = Intersect(screenRect, ScreenRect());
  if (!r.IsEmpty()) State().dirty.Add(r);
}

void InvalidateScreenArea(const TRect& screenRect) {
  TRect area = Intersect(screenRect, ScreenRect());
  if (area.IsEmpty()) return;
  for (auto& [handle, w] : State().windows) {
    if (!w->shown || Intersect(GetScreenRect(handle), area).IsEmpty()) continue;
    TRegion part = GetVisibleRegion(handle);
    part.IntersectWith(area);
    if (part.IsEmpty()) continue;
    TPoint origin = ClientToScreen(handle, {0, 0});
    part.Offset(-origin.x, -origin.y);
    w->update.Add(part);
    w->erase = true;
  }
}

}  // namespace detail

namespace {

std::vector<HWND>& SiblingList(TWindow& w) {
  if (TWindow* p = Find(w.parent)) return p->children;
  return State().topLevel;
}

void Unlink(TWindow& w) {
  auto& list = SiblingList(w);
  list.erase(std::remove(list.begin(), list.end(), w.handle), list.end());
}

void Changed() { ++State().generation; }

// Repaints what the window covers (or covered) on the screen, when it shows.
void ExposeArea(const TRect& screenRect) {
  detail::InvalidateScreenArea(screenRect);
  detail::MarkDirty(screenRect);
}

}  // namespace

gfx::TBitmap& ScreenBitmap() { return State().screen; }
TRect ScreenRect() { return {0, 0, State().screen.Width(), State().screen.Height()}; }

void SetScreenSize(int32_t width, int32_t height) {
  State().screen.SetSize(width, height);
  Changed();
  ExposeArea(ScreenRect());
}

HWND CreateWindow(TWindowTarget* target, HWND parent, const TRect& bounds) {
  auto& s = State();
  auto w = std::make_unique<TWindow>();
  w->handle = s.nextHandle++;
  w->target = target;
  w->parent = Find(parent) ? parent : 0;
  w->bounds = bounds;
  HWND h = w->handle;
  SiblingList(*w).push_back(h);
  s.windows.emplace(h, std::move(w));
  Changed();
  return h;
}

void DestroyWindow(HWND window) {
  TWindow* w = Find(window);
  if (!w) return;
  for (HWND child : std::vector<HWND>(w->children)) DestroyWindow(child);
  bool showed = IsWindowVisible(window);
  TRect area = GetScreenRect(window);
  SendMessage(window, WM_DESTROY);
  w = Find(window);
  if (!w) return;
  Unlink(*w);
  detail::ForgetWindow(window);
  State().windows.erase(window);
  Changed();
  if (showed) ExposeArea(area);
}

bool IsWindow(HWND window) { return Find(window) != nullptr; }

HWND GetParent(HWND window) {
  TWindow* w = Find(window);
  return w ? w->parent : 0;
}

void SetParent(HWND window, HWND parent) {
  TWindow* w = Find(window);
  if (!w || w->parent == parent || window == parent || IsChild(window, parent)) return;
  bool showed = IsWindowVisible(window);
  TRect before = GetScreenRect(window);
  Unlink(*w);
  w->parent = Find(parent) ? parent : 0;
  SiblingList(*w).push_back(window);
  Changed();
  if (showed) ExposeArea(before);
  if (IsWindowVisible(window)) ExposeArea(GetScreenRect(window));
}

HWND GetTopLevel(HWND window) {
  TWindow* w = Find(window);
  while (w && w->parent) w = Find(w->parent);
  return w ? w->handle : 0;
}

std::vector<HWND> GetChildren(HWND window) {
  TWindow* w = Find(window);
  return w ? w->children : std::vector<HWND>{};
}

std::vector<HWND> GetTopLevelWindows() { return State().topLevel; }

void BringWindowToTop(HWND window) {
  TWindow* w = Find(window);
  if (!w) return;
  auto& list = SiblingList(*w);
  if (!list.empty() && list.back() == window) return;
  Unlink(*w);
  SiblingList(*w).push_back(window);
  Changed();
  if (IsWindowVisible(window)) ExposeArea(GetScreenRect(window));
}

bool IsChild(HWND parent, HWND window) {
  for (TWindow* w = Find(window); w && w->parent; w = Find(w->parent))
    if (w->parent == parent) return true;
  return false;
}

TRect GetWindowBounds(HWND window) {
  TWindow* w = Find(window);
  return w ? w->bounds : TRect{};
}

void SetWindowBounds(HWND window, const TRect& bounds) {
  TWindow* w = Find(window);
  if (!w || w->bounds == bounds) return;
  bool showed = IsWindowVisible(window);
  TRect before = GetScreenRect(window);
  w->bounds = bounds;
  Changed();
  if (showed) {
    ExposeArea(before);
    ExposeArea(GetScreenRect(window));
  }
}

TRect GetClientRect(HWND window) {
  TWindow* w = Find(window);
  return w ? TRect{0, 0, w->bounds.Width(), w->bounds.Height()} : TRect{};
}

TRect GetScreenRect(HWND window) {
  TWindow* w = Find(window);
  if (!w) return {};
  TPoint origin = ClientToScreen(window, {0, 0});
  return gfx::Bounds(origin.x, origin.y, w->bounds.Width(), w->bounds.Height());
}

TPoint ClientToScreen(HWND window, TPoint point) {
  for (TWindow* w = Find(window); w; w = Find(w->parent))
    point = {gfx::SaturatedAdd(point.x, w->bounds.left), gfx::SaturatedAdd(point.y, w->bounds.top)};
  return point;
}

TPoint ScreenToClient(HWND window, TPoint point) {
  TPoint origin = ClientToScreen(window, {0, 0});
  return {gfx::SaturatedAdd(point.x, -origin.x), gfx::SaturatedAdd(point.y, -origin.y)};
}

namespace {
// The front-most shown window of the list that holds the point, or the deepest of its children that does.
HWND ChildFromPoint(const std::vector<HWND>& list, TPoint p) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    TWindow* w = Find(*it);
    if (!w->shown || !GetScreenRect(*it).Contains(p.x, p.y)) continue;
    if (!w->enabled) return 0;
    HWND inner = ChildFromPoint(w->children, p);
    return inner ? inner : *it;
  }
  return 0;
}
}  // namespace

HWND WindowFromPoint(TPoint screenPoint) {
  if (!ScreenRect().Contains(screenPoint.x, screenPoint.y)) return 0;
  return ChildFromPoint(State().topLevel, screenPoint);
}

void ShowWindow(HWND window, bool show) {
  TWindow* w = Find(window);
  if (!w || w->shown == show) return;
  bool showed = IsWindowVisible(window);
  w->shown = show;
  Changed();
  if (showed != IsWindowVisible(window)) ExposeArea(GetScreenRect(window));
}

bool IsWindowShown(HWND window) {
  TWindow* w = Find(window);
  return w && w->shown;
}

bool IsWindowVisible(HWND window) {
  TWindow* w = Find(window);
  if (!w) return false;
  for (; w; w = Find(w->parent))
    if (!w->shown) return false;
  return true;
}

void EnableWindow(HWND window, bool enable) {
  TWindow* w = Find(window);
  if (!w || w->enabled == enable) return;
  w->enabled = enable;
  SendMessage(window, WM_ENABLE, enable ? 1 : 0);
}

bool IsWindowEnabled(HWND window) {
  TWindow* w = Find(window);
  return w && w->enabled;
}

void InvalidateRect(HWND window, const TRect* rect, bool erase) {
  TWindow* w = Find(window);
  if (!w) return;
  TRect client = GetClientRect(window);
  TRect r = rect ? Intersect(*rect, client) : client;
  if (r.IsEmpty()) return;
  w->update.Add(r);
  w->erase = w->erase || erase;
}

void InvalidateRegion(HWND window, const TRegion& region, bool erase) {
  for (const TRect& r : region.Rects()) InvalidateRect(window, &r, erase);
}

void ValidateRect(HWND window, const TRect* rect) {
  TWindow* w = Find(window);
  if (!w) return;
  if (!rect) {
    w->update.Clear();
  } else {
    w->update.Subtract(*rect);
  }
  if (w->update.IsEmpty()) w->erase = false;
}

TRegion GetUpdateRegion(HWND window) {
  TWindow* w = Find(window);
  return w ? w->update : TRegion{};
}

TRegion GetVisibleRegion(HWND window) {
  TWindow* w = Find(window);
  if (!w || !IsWindowVisible(window)) return {};
  TRect r = Intersect(GetScreenRect(window), ScreenRect());
  for (TWindow* a = Find(w->parent); a && !r.IsEmpty(); a = Find(a->parent)) r = Intersect(r, GetScreenRect(a->handle));
  TRegion region(r);
  if (region.IsEmpty()) return region;
  for (TWindow* x = w; x; x = Find(x->parent)) {
    const auto& list = SiblingList(*x);
    auto self = std::find(list.begin(), list.end(), x->handle);
    for (auto it = self + 1; it < list.end(); ++it)
      if (Find(*it)->shown) region.Subtract(GetScreenRect(*it));
  }
  for (HWND c : w->children)
    if (Find(c)->shown) region.Subtract(GetScreenRect(c));
  return region;
}

std::vector<TRect> GetPaintRects(HWND window) {
  TWindow* w = Find(window);
  if (!w) return {};
  TRegion part = w->painting ? w->paintRegion : w->update;
  TPoint origin = ClientToScreen(window, {0, 0});
  part.Offset(origin.x, origin.y);
  part.IntersectWith(GetVisibleRegion(window));
  return part.Rects();
}

namespace {
// Sets the window canvas's origin and device clip for the current geometry (and paint region).
gfx::TCanvas& PrepareCanvas(TWindow& w) {
  auto& s = State();
  if (!w.canvas) w.canvas = std::make_unique<gfx::TCanvas>(s.screen);
  if (w.canvasGeneration == s.generation && w.canvasForPaint == w.painting) return *w.canvas;
  TPoint origin = ClientToScreen(w.handle, {0, 0});
  TRegion allowed = GetVisibleRegion(w.handle);
  if (w.painting) {
    TRegion painted = w.paintRegion;
    painted.Offset(origin.x, origin.y);
    allowed.IntersectWith(painted);
  }
  w.canvas->SetOrigin(origin);
  w.canvas->SetDeviceClip(std::move(allowed));
  w.canvasGeneration = s.generation;
  w.canvasForPaint = w.painting;
  return *w.canvas;
}
}  // namespace

gfx::TCanvas& GetWindowCanvas(HWND window) {
  TWindow* w = Find(window);
  if (!w) {
    // A canvas that can touch nothing, for callers that draw on a window already gone.
    std::unique_ptr<gfx::TCanvas>& nowhere = State().nowhere;
    if (!nowhere) {
      nowhere = std::make_unique<gfx::TCanvas>(ScreenBitmap());
      nowhere->SetDeviceClip(TRegion{});
    }
    return *nowhere;
  }
  gfx::TCanvas& c = PrepareCanvas(*w);
  if (!w->painting) {
    // Drawn outside a paint: the presenter must show what may have changed.
    if (c.DeviceClip()) {
      for (const TRect& r : c.DeviceClip()->Rects()) detail::MarkDirty(r);
    }
  }
  return c;
}

gfx::TCanvas& BeginPaint(HWND window, TPaintStruct& paint) {
  paint = TPaintStruct{};
  paint.window = window;
  TWindow* w = Find(window);
  if (!w) return GetWindowCanvas(0);
  paint.region = w->update;
  paint.region.IntersectWith(GetClientRect(window));
  paint.paintRect = paint.region.BoundingBox();
  bool erase = w->erase;
  w->update.Clear();
  w->erase = false;
  w->painting = true;
  w->paintRegion = paint.region;
  w->canvasGeneration = 0;
  gfx::TCanvas& c = PrepareCanvas(*w);
  while (c.SaveDepth() > 0) c.Restore();
  c.RemoveClip();
  TPoint origin = c.Origin();
  for (const TRect& r : paint.region.Rects()) detail::MarkDirty(gfx::Offset(r, origin.x, origin.y));
  if (erase) paint.erase = SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(&c)) == 0;
  return c;
}

void EndPaint(HWND window, const TPaintStruct&) {
  TWindow* w = Find(window);
  if (!w) return;
  w->painting = false;
  w->paintRegion.Clear();
}

void UpdateWindow(HWND window) {
  TWindow* w = Find(window);
  if (!w || w->update.IsEmpty() || !IsWindowVisible(window)) return;
  SendMessage(window, WM_PAINT);
  w = Find(window);
  // A window that did not paint is taken as painted, so that the loop does not ask again and again.
  if (w && !w->update.IsEmpty() && !w->painting) ValidateRect(window, nullptr);
}

LRESULT SendMessage(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam, 0};
  SendMessage(window, m);
  return m.Result;
}

void SendMessage(HWND window, TMessage& message) {
  TWindow* w = Find(window);
  if (!w) return;
  if (w->target) {
    w->target->WindowProc(message);
  } else {
    DefWindowProc(window, message);
  }
}

void DefWindowProc(HWND window, TMessage& message) {
  switch (message.Msg) {
    case WM_PAINT: {
      TPaintStruct ps;
      BeginPaint(window, ps);
      EndPaint(window, ps);
      break;
    }
    case WM_CLOSE:
      DestroyWindow(window);
      break;
    default:
      break;
  }
}

}  // namespace ui
