#include "platform/gfx/region.h"

namespace gfx {
namespace {

// Appends to `out` the pieces of `a` that lie outside `b` (at most four bands).
void SubtractRect(const TRect& a, const TRect& b, std::vector<TRect>& out) {
  TRect common = Intersect(a, b);
  if (common.IsEmpty()) {
    out.push_back(a);
    return;
  }
  if (a.top < common.top) out.push_back({a.left, a.top, a.right, common.top});
  if (common.bottom < a.bottom) out.push_back({a.left, common.bottom, a.right, a.bottom});
  if (a.left < common.left) out.push_back({a.left, common.top, common.left, common.bottom});
  if (common.right < a.right) out.push_back({common.right, common.top, a.right, common.bottom});
}

}  // namespace

void TRegion::Add(const TRect& rect) {
  if (rect.IsEmpty()) return;
  std::vector<TRect> fresh{rect};
  std::vector<TRect> next;
  for (const TRect& have : pieces_) {
    next.clear();
    for (const TRect& f : fresh) SubtractRect(f, have, next);
    fresh.swap(next);
    if (fresh.empty()) return;
  }
  pieces_.insert(pieces_.end(), fresh.begin(), fresh.end());
}

void TRegion::IntersectWith(const TRect& rect) {
  std::vector<TRect> kept;
  for (const TRect& p : pieces_) {
    TRect c = Intersect(p, rect);
    if (!c.IsEmpty()) kept.push_back(c);
  }
  pieces_.swap(kept);
}

void TRegion::IntersectWith(const TRegion& other) {
  std::vector<TRect> kept;
  // Both lists are disjoint, so the pieces' pairwise intersections are disjoint too.
  for (const TRect& p : pieces_)
    for (const TRect& q : other.pieces_) {
      TRect c = Intersect(p, q);
      if (!c.IsEmpty()) kept.push_back(c);
    }
  pieces_.swap(kept);
}

void TRegion::Subtract(const TRect& rect) {
  if (rect.IsEmpty() || !Intersects(rect)) return;
  std::vector<TRect> kept;
  for (const TRect& p : pieces_) SubtractRect(p, rect, kept);
  pieces_.swap(kept);
}

bool TRegion::Intersects(const TRect& rect) const {
  for (const TRect& p : pieces_)
    if (!Intersect(p, rect).IsEmpty()) return true;
  return false;
}

void TRegion::Offset(int32_t dx, int32_t dy) {
  for (TRect& p : pieces_) p = gfx::Offset(p, dx, dy);
}

bool TRegion::Contains(int32_t x, int32_t y) const {
  for (const TRect& p : pieces_)
    if (p.Contains(x, y)) return true;
  return false;
}

TRect TRegion::BoundingBox() const {
  if (pieces_.empty()) return {};
  TRect box = pieces_.front();
  for (const TRect& p : pieces_) {
    box.left = std::min(box.left, p.left);
    box.top = std::min(box.top, p.top);
    box.right = std::max(box.right, p.right);
    box.bottom = std::max(box.bottom, p.bottom);
  }
  return box;
}

}  // namespace gfx
