// A region made of a list of rectangles, kept as disjoint pieces so that drawing through it touches every pixel at
// most once (antialiased text would otherwise be blended twice where pieces overlap).
#pragma once

#include <vector>

#include "platform/gfx/geometry.h"

namespace gfx {

class TRegion {
 public:
  TRegion() = default;
  explicit TRegion(const TRect& rect) { Add(rect); }
  explicit TRegion(const std::vector<TRect>& rects) {
    for (const TRect& r : rects) Add(r);
  }

  // Adds the part of `rect` not yet covered.
  void Add(const TRect& rect);
  void Add(const TRegion& other) {
    for (const TRect& r : other.pieces_) Add(r);
  }
  // Keeps only the part inside `rect`, or inside `other`.
  void IntersectWith(const TRect& rect);
  void IntersectWith(const TRegion& other);
  // Removes the part inside `rect`, or inside `other`.
  void Subtract(const TRect& rect);
  void Subtract(const TRegion& other) {
    for (const TRect& r : other.pieces_) Subtract(r);
  }
  // Whether any piece meets `rect`.
  bool Intersects(const TRect& rect) const;
  void Offset(int32_t dx, int32_t dy);
  void Clear() { pieces_.clear(); }

  bool IsEmpty() const { return pieces_.empty(); }
  bool Contains(int32_t x, int32_t y) const;
  // Smallest rectangle holding the region; empty for an empty region.
  TRect BoundingBox() const;
  const std::vector<TRect>& Rects() const { return pieces_; }

 private:
  std::vector<TRect> pieces_;
};

}  // namespace gfx
