// A region: a set of pixels kept as disjoint rectangles, so that drawing through it touches every pixel at most
// once (antialiased text would otherwise be blended twice where pieces overlap).
//
// The rectangles are kept in bands, as window systems keep regions: sorted from the top, a band being the run of
// rectangles that share their top and bottom, sorted from the left, neither overlapping nor touching; bands do not
// overlap, and two bands that touch vertically differ in their spans. Each set of pixels has exactly one such form,
// so equal regions have equal rectangles. Combining two regions walks both once (the cost grows with their pieces
// together, not with their product), a region of many rectangles is built by merging halves, and a lookup by
// place finds the first band it needs by bisection.
#pragma once

#include <vector>

#include "platform/gfx/geometry.h"

namespace gfx {

class TRegion {
 public:
  TRegion() = default;
  explicit TRegion(const TRect& rect) { Add(rect); }
  // The union of the rectangles (empty ones count for nothing).
  explicit TRegion(const std::vector<TRect>& rects);

  // Adds the rectangle, or the other region.
  void Add(const TRect& rect);
  void Add(const TRegion& other);
  // Keeps only the part inside `rect`, or inside `other`.
  void IntersectWith(const TRect& rect);
  void IntersectWith(const TRegion& other);
  // Removes the part inside `rect`, or inside `other`.
  void Subtract(const TRect& rect);
  void Subtract(const TRegion& other);
  // Whether any piece meets `rect`.
  bool Intersects(const TRect& rect) const;
  // The pieces cut to `rect`, in band order (a subset of the region's pieces, each cut).
  std::vector<TRect> PiecesIn(const TRect& rect) const;
  // The region cut to `rect`: as IntersectWith, without touching the bands outside it.
  TRegion Cut(const TRect& rect) const;
  void Offset(int32_t dx, int32_t dy);
  void Clear() { pieces_.clear(); }

  bool IsEmpty() const { return pieces_.empty(); }
  bool Contains(int32_t x, int32_t y) const;
  // Smallest rectangle holding the region; empty for an empty region.
  TRect BoundingBox() const;
  // The pieces in band order.
  const std::vector<TRect>& Rects() const { return pieces_; }

  friend bool operator==(const TRegion&, const TRegion&) = default;

 private:
  std::vector<TRect> pieces_;
};

}  // namespace gfx
