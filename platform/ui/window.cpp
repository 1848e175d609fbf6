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
  auto& s = State();
  if (!s.presenter) return;
  TRect r = Intersect(screenRect, ScreenRect());
  if (r.IsEmpty()) return;
  s.dirtyPending.push_back(r);
  if (s.dirtyPending.size() >= 1024) s.dirty.Add(TakeDirty());
}

TRegion TakeDirty() {
  auto& s = State();
  TRegion changed = std::move(s.dirty);
  s.dirty.Clear();
  changed.Add(TRegion(s.dirtyPending));
  s.dirtyPending.clear();
  return changed;
}

}  // namespace detail

namespace {

TWindow* ParentOf(const TWindow& w) { return Find(w.parent); }

std::vector<HWND>& SiblingList(TWindow& w) {
  if (TWindow* p = ParentOf(w)) return p->children;
  return State().topLevel;
}

detail::TChildIndex& SiblingIndex(TWindow& w) {
  if (TWindow* p = ParentOf(w)) return p->childIndex;
  return State().topIndex;
}

// The window joins the front of its siblings: their list, and their index by place.
void Link(TWindow& w) {
  SiblingList(w).push_back(w.handle);
  w.z = ++State().nextZ;
  SiblingIndex(w).Insert(w);
}

void Unlink(TWindow& w) {
  auto& list = SiblingList(w);
  // Windows mostly leave from the front (the last made is destroyed first).
  auto it = std::find(list.rbegin(), list.rend(), w.handle);
  if (it != list.rend()) list.erase(std::next(it).base());
  SiblingIndex(w).Remove(w);
}

void Changed() { ++State().generation; }

// The windows of the handles.
std::vector<TWindow*> WindowsOf(const std::vector<HWND>& handles) {
  std::vector<TWindow*> list;
  list.reserve(handles.size());
  for (HWND h : handles)
    if (TWindow* w = Find(h)) list.push_back(w);
  return list;
}

// The screen point of the window's client origin; (0, 0) for no window (the screen's).
TPoint ScreenOrigin(const TWindow* w) {
  TPoint p;
  for (; w; w = ParentOf(*w)) p = {gfx::SaturatedAdd(p.x, w->bounds.left), gfx::SaturatedAdd(p.y, w->bounds.top)};
  return p;
}

// Appends to `out` the screen rectangles, cut to `screenRect`, of the shown windows filed in `index` (siblings
// whose parent's client origin is `origin`) that meet it and lie in front of `z` (0: all of them), `except` aside.
void CoveringSiblings(const detail::TChildIndex& index, TPoint origin, const TRect& screenRect, uint64_t z,
                      const TWindow* except, std::vector<TRect>& out) {
  std::vector<TWindow*> hits;
  index.Query(gfx::Offset(screenRect, -origin.x, -origin.y), hits);
  for (const TWindow* h : hits) {
    if (h == except || !h->shown || h->z <= z) continue;
    TRect r = Intersect(gfx::Offset(h->bounds, origin.x, origin.y), screenRect);
    if (!r.IsEmpty()) out.push_back(r);
  }
}

// Gives the shown windows filed in `index` (siblings whose parent's client origin is `origin`) the parts of `area`
// (screen coordinates, within what shows of the parent) where they show, each part going on to their children,
// and answers what is left of the area, which none of them covers. Only the windows that meet the area are
// visited.
TRegion ExposeAmong(const detail::TChildIndex& index, TPoint origin, TRegion area) {
  if (area.IsEmpty()) return area;
  const TRect box = area.BoundingBox();
  std::vector<TWindow*> hits;
  index.Query(gfx::Offset(box, -origin.x, -origin.y), hits);
  std::vector<TRect> covered;
  std::vector<TRect> fronts;
  for (TWindow* w : hits) {
    if (!w->shown) continue;
    const TRect r = gfx::Offset(w->bounds, origin.x, origin.y);
    TRegion part = area.Cut(r);
    if (part.IsEmpty()) continue;
    covered.push_back(Intersect(r, box));
    fronts.clear();
    CoveringSiblings(index, origin, r, w->z, w, fronts);
    if (!fronts.empty()) part.Subtract(TRegion(fronts));
    const TPoint inner{gfx::SaturatedAdd(origin.x, w->bounds.left), gfx::SaturatedAdd(origin.y, w->bounds.top)};
    TRegion rest = ExposeAmong(w->childIndex, inner, std::move(part));
    if (rest.IsEmpty()) continue;
    rest.Offset(-inner.x, -inner.y);
    w->update.Add(rest);
    w->erase = true;
  }
  if (!covered.empty()) area.Subtract(TRegion(covered));
  return area;
}

// Repaints what the window covers (or covered) on the screen, when it shows.
void ExposeArea(const TRect& screenRect) {
  detail::InvalidateScreenArea(screenRect);
  detail::MarkDirty(screenRect);
}

}  // namespace

namespace detail {

void InvalidateScreenArea(const TRect& screenRect) {
  TRect area = Intersect(screenRect, ScreenRect());
  if (area.IsEmpty()) return;
  ExposeAmong(State().topIndex, {0, 0}, TRegion(area));
}

const TRegion& VisibleRegion(TWindow& w) {
  auto& s = State();
  if (w.visibleGeneration == s.generation) return w.visible;
  w.visibleGeneration = s.generation;
  w.visible.Clear();
  if (!IsWindowVisible(w.handle)) return w.visible;
  // The chain from the window up, each with its parent's client origin on the screen.
  std::vector<std::pair<TWindow*, TPoint>> chain;
  for (TWindow* x = &w; x; x = ParentOf(*x)) chain.emplace_back(x, ScreenOrigin(ParentOf(*x)));
  TRect r = ScreenRect();
  for (const auto& [x, origin] : chain) r = Intersect(r, gfx::Offset(x->bounds, origin.x, origin.y));
  if (r.IsEmpty()) return w.visible;
  // What covers it: the siblings in front of it and of each ancestor, and its own children.
  std::vector<TRect> covering;
  for (const auto& [x, origin] : chain) {
    const TWindow* parent = ParentOf(*x);
    CoveringSiblings(parent ? parent->childIndex : s.topIndex, origin, r, x->z, x, covering);
  }
  CoveringSiblings(w.childIndex, ScreenOrigin(&w), r, 0, nullptr, covering);
  w.visible = TRegion(r);
  if (!covering.empty()) w.visible.Subtract(TRegion(covering));
  return w.visible;
}

}  // namespace detail

gfx::TBitmap& ScreenBitmap() { return State().screen; }
TRect ScreenRect() { return {0, 0, State().screen.Width(), State().screen.Height()}; }

void SetScreenSize(int32_t width, int32_t height) {
  auto& s = State();
  s.screen.SetSize(width, height);
  s.topIndex.Reset(ScreenRect(), WindowsOf(s.topLevel));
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
  TWindow& made = *w;
  s.windows.emplace(h, std::move(w));
  made.childIndex.Reset(GetClientRect(h));
  Link(made);
  Changed();
  return h;
}

void DestroyWindow(HWND window) {
  TWindow* w = Find(window);
  if (!w) return;
  const bool showed = IsWindowVisible(window);
  const TRect area = GetScreenRect(window);
  if (showed) {
    // Hidden first: its children go unseen, and what it covered is repainted once, at the end.
    w->shown = false;
    Changed();
  }
  // The children leave all at once (each would otherwise take itself out of the list and the index).
  std::vector<HWND> children;
  children.swap(w->children);
  w->childIndex.Reset({}, WindowsOf(children));
  for (HWND child : children) DestroyWindow(child);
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
  Link(*w);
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
  Link(*w);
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
  const bool resized = w->bounds.Width() != bounds.Width() || w->bounds.Height() != bounds.Height();
  SiblingIndex(*w).Remove(*w);
  w->bounds = bounds;
  SiblingIndex(*w).Insert(*w);
  if (resized) w->childIndex.Reset(GetClientRect(window), WindowsOf(w->children));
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
// The front-most shown window filed in the index (siblings whose parent's client origin is `origin`) that holds the
// point, or the deepest of its children that does.
HWND ChildFromPoint(const detail::TChildIndex& index, TPoint origin, TPoint p) {
  std::vector<TWindow*> hits;
  index.Query(gfx::Bounds(p.x - origin.x, p.y - origin.y, 1, 1), hits);
  TWindow* front = nullptr;
  for (TWindow* h : hits)
    if (h->shown && (!front || h->z > front->z)) front = h;
  if (!front || !front->enabled) return 0;
  const TPoint inner{gfx::SaturatedAdd(origin.x, front->bounds.left), gfx::SaturatedAdd(origin.y, front->bounds.top)};
  HWND child = ChildFromPoint(front->childIndex, inner, p);
  return child ? child : front->handle;
}
}  // namespace

HWND WindowFromPoint(TPoint screenPoint) {
  if (!ScreenRect().Contains(screenPoint.x, screenPoint.y)) return 0;
  return ChildFromPoint(State().topIndex, {0, 0}, screenPoint);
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
  return w ? detail::VisibleRegion(*w) : TRegion{};
}

std::vector<TRect> GetPaintRects(HWND window) {
  TWindow* w = Find(window);
  if (!w) return {};
  TRegion part = w->painting ? w->paintRegion : w->update;
  TPoint origin = ClientToScreen(window, {0, 0});
  part.Offset(origin.x, origin.y);
  part.IntersectWith(detail::VisibleRegion(*w));
  return part.Rects();
}

namespace {
// Sets the window canvas's origin and device clip for the current geometry (and paint region).
gfx::TCanvas& PrepareCanvas(TWindow& w) {
  auto& s = State();
  if (!w.canvas) w.canvas = std::make_unique<gfx::TCanvas>(s.screen);
  if (w.canvasGeneration == s.generation && w.canvasForPaint == w.painting) return *w.canvas;
  TPoint origin = ClientToScreen(w.handle, {0, 0});
  TRegion allowed = detail::VisibleRegion(w);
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
  try {
    SendMessage(window, WM_PAINT);
  } catch (...) {
    // A paint that failed is over, painted or not: it is not asked for again and again.
    if ((w = Find(window))) {
      w->painting = false;
      w->paintRegion.Clear();
      ValidateRect(window, nullptr);
    }
    throw;
  }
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
