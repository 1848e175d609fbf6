/*
 * Keeps an area as a sorted list of rectangles grouped into bands: the pieces of a band share top
 * and bottom and run left to right without touching, and the bands follow each other downwards
 * without overlapping. Set operations go through Combine, which splits both lists into common
 * stretches of rows, joins their spans with CombineSpans and appends the result with EmitBand.
 * Lookups and cuts rely on the same order for binary searches, so code that changes the pieces
 * must keep it.
 */
#include "platform/gfx/region.h"

#include <algorithm>
#include <cstddef>

namespace gfx {
namespace {

enum class TOp { Union, Intersect, Subtract };

// Half-open like the rectangles: {2, 5} covers columns 2, 3 and 4.
struct TSpan {
  int32_t left;
  int32_t right;
};

constexpr size_t kNoBand = static_cast<size_t>(-1);

// The end of the band that starts at `i`.
size_t BandEnd(const std::vector<TRect>& v, size_t i) {
  size_t j = i + 1;
  while (j < v.size() && v[j].top == v[i].top) ++j;
  return j;
}

// The first piece whose band ends below `y` (pieces' bottoms never decrease in band order).
size_t FirstBandBelow(const std::vector<TRect>& v, int32_t y) {
  return static_cast<size_t>(
      std::partition_point(v.begin(), v.end(), [y](const TRect& r) { return r.bottom <= y; }) - v.begin());
}

// The spans of two bands' pieces combined (each list sorted, neither overlapping nor touching); the result is
// sorted and neither overlaps nor touches either.
void CombineSpans(const TRect* a, size_t na, const TRect* b, size_t nb, TOp op, std::vector<TSpan>& out) {
  switch (op) {
    case TOp::Union: {
      size_t i = 0, j = 0;
      while (i < na || j < nb) {
        const TRect& next = j >= nb || (i < na && a[i].left <= b[j].left) ? a[i++] : b[j++];
        // Touching spans join as well as overlapping ones: {0, 4} and {4, 9} give {0, 9}. The list
        // must arrive empty, or the first span could merge with a leftover.
        if (!out.empty() && next.left <= out.back().right) {
          out.back().right = std::max(out.back().right, next.right);
        } else {
          out.push_back({next.left, next.right});
        }
      }
      break;
    }
    case TOp::Intersect: {
      size_t i = 0, j = 0;
      while (i < na && j < nb) {
        const int32_t l = std::max(a[i].left, b[j].left), r = std::min(a[i].right, b[j].right);
        if (l < r) out.push_back({l, r});
        // The span that ends first can meet nothing further. On equal ends b moves on, and a's
        // span is dropped on the next turn, since b's next span starts beyond it.
        if (a[i].right < b[j].right) {
          ++i;
        } else {
          ++j;
        }
      }
      break;
    }
    case TOp::Subtract: {
      // Taking {2, 4} and {6, 12} from {0, 10} emits {0, 2} and {4, 6}, and from ends at 12, past
      // the span. j then rests on {6, 12}, which would still trim a following span {11, 20} to
      // {12, 20}.
      size_t j = 0;
      for (size_t i = 0; i < na; ++i) {
        int32_t from = a[i].left;
        const int32_t to = a[i].right;
        while (j < nb && b[j].right <= from) ++j;
        // A span of b may reach into the next span of a: j stays on it.
        for (size_t k = j; k < nb && b[k].left < to && from < to; ++k) {
          if (b[k].left > from) out.push_back({from, b[k].left});
          from = std::max(from, b[k].right);
          j = k;
        }
        if (from < to) out.push_back({from, to});
      }
      break;
    }
  }
}

// Appends a band, or lengthens the last one when it ends where this one starts with the same spans.
void EmitBand(std::vector<TRect>& out, size_t& lastBand, int32_t top, int32_t bottom, const std::vector<TSpan>& spans) {
  if (spans.empty() || top >= bottom) return;
  // The last band must be the tail of the list, since its piece count is taken as the distance to
  // the end. A gap in rows prevents joining because bottom and top then differ.
  if (lastBand != kNoBand && out[lastBand].bottom == top && out.size() - lastBand == spans.size()) {
    bool same = true;
    for (size_t k = 0; k < spans.size() && same; ++k)
      same = out[lastBand + k].left == spans[k].left && out[lastBand + k].right == spans[k].right;
    if (same) {
      for (size_t k = lastBand; k < out.size(); ++k) out[k].bottom = bottom;
      return;
    }
  }
  lastBand = out.size();
  for (const TSpan& s : spans) out.push_back({s.left, top, s.right, bottom});
}

// Walks both regions' bands from the top, one stretch of rows at a time in which neither region's bands change,
// and emits the combined spans of each stretch.
void Combine(const std::vector<TRect>& a, const std::vector<TRect>& b, TOp op, std::vector<TRect>& out) {
  // The output is cleared before the inputs are read, so it must not be one of them; callers build
  // a separate list and swap it in.
  out.clear();
  size_t lastBand = kNoBand;
  std::vector<TSpan> spans;
  size_t ai = 0, bi = 0;
  size_t ae = a.empty() ? 0 : BandEnd(a, 0), be = b.empty() ? 0 : BandEnd(b, 0);
  // 64-bit rows leave room for a start above every coordinate and for INT64_MAX as the top of a
  // finished list. Emitted stretches are bounded by real bands, so they fit 32 bits again.
  int64_t y = INT64_MIN;  // the rows above y are done
  for (;;) {
    const bool haveA = ai < a.size(), haveB = bi < b.size();
    // Union runs until both lists are used up; the other two can yield nothing once a has ended.
    if (!haveA && (op != TOp::Union || !haveB)) break;
    if (!haveB && op == TOp::Intersect) break;
    const int64_t aTop = haveA ? std::max<int64_t>(y, a[ai].top) : INT64_MAX;
    const int64_t bTop = haveB ? std::max<int64_t>(y, b[bi].top) : INT64_MAX;
    // With a on rows 0 to 10 and b on rows 4 to 6, the stretches are 0 to 4, 4 to 6 and 6 to 10:
    // each ends at the nearest band start or end.
    const int64_t top = std::min(aTop, bTop);
    const bool inA = haveA && a[ai].top <= top, inB = haveB && b[bi].top <= top;
    int64_t bottom = INT64_MAX;
    if (haveA) bottom = std::min<int64_t>(bottom, inA ? a[ai].bottom : a[ai].top);
    if (haveB) bottom = std::min<int64_t>(bottom, inB ? b[bi].bottom : b[bi].top);
    const bool emits = op == TOp::Union ? (inA || inB) : op == TOp::Intersect ? (inA && inB) : inA;
    if (emits) {
      spans.clear();
      CombineSpans(inA ? &a[ai] : nullptr, inA ? ae - ai : 0, inB ? &b[bi] : nullptr, inB ? be - bi : 0, op, spans);
      EmitBand(out, lastBand, static_cast<int32_t>(top), static_cast<int32_t>(bottom), spans);
    }
    y = bottom;
    // A band is left only when its bottom is reached, so a tall band takes part in several
    // stretches.
    if (haveA && a[ai].bottom <= y) {
      ai = ae;
      ae = ai < a.size() ? BandEnd(a, ai) : ai;
    }
    if (haveB && b[bi].bottom <= y) {
      bi = be;
      be = bi < b.size() ? BandEnd(b, bi) : bi;
    }
  }
}

// Merging by halves passes each rectangle through about log2(n) merges, three for eight
// rectangles, where adding them in turn would walk the growing result every time. A lone rectangle
// is returned as it is, so none may be empty.
std::vector<TRect> UnionOf(const TRect* rects, size_t n) {
  if (n == 0) return {};
  if (n == 1) return {rects[0]};
  std::vector<TRect> out;
  Combine(UnionOf(rects, n / 2), UnionOf(rects + n / 2, n - n / 2), TOp::Union, out);
  return out;
}

// Visits the bands that meet `rect`, each cut to it (rows, then the spans within `rect`): f(top, bottom, first,
// last) with the band's pieces [first, last) that reach into it.
template <class F>
void ForEachBandIn(const std::vector<TRect>& v, const TRect& rect, F&& f) {
  if (rect.IsEmpty()) return;
  for (size_t i = FirstBandBelow(v, rect.top); i < v.size() && v[i].top < rect.bottom;) {
    const size_t end = BandEnd(v, i);
    auto first = std::partition_point(v.begin() + static_cast<std::ptrdiff_t>(i),
                                      v.begin() + static_cast<std::ptrdiff_t>(end),
                                      [&](const TRect& r) { return r.right <= rect.left; });
    auto last = first;
    while (last != v.begin() + static_cast<std::ptrdiff_t>(end) && last->left < rect.right) ++last;
    // A band can share rows with the rectangle and still have no piece within its columns.
    if (first != last) {
      // A true result from f ends the walk, which lets Intersects stop at its first hit.
      if (f(std::max(v[i].top, rect.top), std::min(v[i].bottom, rect.bottom), first, last)) return;
    }
    i = end;
  }
}

}  // namespace

// The rectangles may overlap and come in any order. Empty ones are dropped here because UnionOf
// doesn't filter them.
TRegion::TRegion(const std::vector<TRect>& rects) {
  std::vector<TRect> solid;
  solid.reserve(rects.size());
  for (const TRect& r : rects)
    if (!r.IsEmpty()) solid.push_back(r);
  pieces_ = UnionOf(solid.data(), solid.size());
}

void TRegion::Add(const TRect& rect) {
  if (rect.IsEmpty()) return;
  if (pieces_.empty() || rect.top >= pieces_.back().bottom) {
    // Below every band: the new band goes at the end (or lengthens the last one).
    size_t lastBand = pieces_.empty() ? kNoBand : pieces_.size() - 1;
    while (lastBand != kNoBand && lastBand > 0 && pieces_[lastBand - 1].top == pieces_.back().top) --lastBand;
    // Adding {0, 0, 10, 5} and then {0, 5, 10, 8} leaves the single piece {0, 0, 10, 8}.
    EmitBand(pieces_, lastBand, rect.top, rect.bottom, {{rect.left, rect.right}});
    return;
  }
  std::vector<TRect> out;
  Combine(pieces_, {rect}, TOp::Union, out);
  pieces_.swap(out);
}

void TRegion::Add(const TRegion& other) {
  if (other.IsEmpty()) return;
  if (IsEmpty()) {
    pieces_ = other.pieces_;
    return;
  }
  std::vector<TRect> out;
  Combine(pieces_, other.pieces_, TOp::Union, out);
  pieces_.swap(out);
}

void TRegion::IntersectWith(const TRect& rect) {
  if (IsEmpty()) return;
  const TRect box = BoundingBox();
  // A rectangle that covers the whole bounding box changes nothing, so no new list is built.
  if (Intersect(box, rect) == box) return;
  *this = Cut(rect);
}

void TRegion::IntersectWith(const TRegion& other) {
  if (IsEmpty()) return;
  std::vector<TRect> out;
  // An empty other region needs no case of its own: Combine clears the output and stops at once,
  // which leaves this region empty.
  Combine(pieces_, other.pieces_, TOp::Intersect, out);
  pieces_.swap(out);
}

void TRegion::Subtract(const TRect& rect) {
  // This also returns early for an empty rectangle or an empty region, as neither intersects
  // anything.
  if (!Intersects(rect)) return;
  std::vector<TRect> out;
  Combine(pieces_, {rect}, TOp::Subtract, out);
  pieces_.swap(out);
}

void TRegion::Subtract(const TRegion& other) {
  if (IsEmpty() || other.IsEmpty()) return;
  std::vector<TRect> out;
  Combine(pieces_, other.pieces_, TOp::Subtract, out);
  pieces_.swap(out);
}

bool TRegion::Intersects(const TRect& rect) const {
  bool found = false;
  ForEachBandIn(pieces_, rect, [&](int32_t, int32_t, auto, auto) { return found = true; });
  return found;
}

// Pieces come back clipped, in band order; unlike in Cut, neighbouring bands that become equal by
// the clipping stay separate.
std::vector<TRect> TRegion::PiecesIn(const TRect& rect) const {
  std::vector<TRect> out;
  ForEachBandIn(pieces_, rect, [&](int32_t top, int32_t bottom, auto first, auto last) {
    for (auto it = first; it != last; ++it)
      out.push_back({std::max(it->left, rect.left), top, std::min(it->right, rect.right), bottom});
    return false;
  });
  return out;
}

// Clipping can make bands alike: spans {0, 10} and {0, 20} in adjoining bands both become {0, 5}
// when cut at column 5, and EmitBand joins them into one.
TRegion TRegion::Cut(const TRect& rect) const {
  TRegion cut;
  size_t lastBand = kNoBand;
  std::vector<TSpan> spans;
  ForEachBandIn(pieces_, rect, [&](int32_t top, int32_t bottom, auto first, auto last) {
    spans.clear();
    for (auto it = first; it != last; ++it) spans.push_back({std::max(it->left, rect.left), std::min(it->right, rect.right)});
    EmitBand(cut.pieces_, lastBand, top, bottom, spans);
    return false;
  });
  return cut;
}

void TRegion::Offset(int32_t dx, int32_t dy) {
  if (IsEmpty() || (dx == 0 && dy == 0)) return;
  const TRect box = BoundingBox();
  // Every piece lies inside the box, so testing its edges in 64 bits covers them all. A plain
  // shift keeps order and gaps, so the pieces need no rebuilding.
  const bool fits = int64_t{box.left} + dx >= INT32_MIN && int64_t{box.right} + dx <= INT32_MAX &&
                    int64_t{box.top} + dy >= INT32_MIN && int64_t{box.bottom} + dy <= INT32_MAX;
  if (fits) {
    for (TRect& p : pieces_) p = {p.left + dx, p.top + dy, p.right + dx, p.bottom + dy};
    return;
  }
  // Pieces pushed against the ends of the coordinate range: what stays of them, built again.
  std::vector<TRect> moved;
  for (const TRect& p : pieces_) moved.push_back(gfx::Offset(p, dx, dy));
  *this = TRegion(moved);
}

bool TRegion::Contains(int32_t x, int32_t y) const {
  const size_t i = FirstBandBelow(pieces_, y);
  // The band found ends below y but may also start below it, when y falls in a gap between bands.
  if (i == pieces_.size() || pieces_[i].top > y) return false;
  const size_t end = BandEnd(pieces_, i);
  auto it = std::partition_point(pieces_.begin() + static_cast<std::ptrdiff_t>(i),
                                 pieces_.begin() + static_cast<std::ptrdiff_t>(end),
                                 [x](const TRect& r) { return r.right <= x; });
  // The right edge is outside: a piece from 2 to 5 contains column 2 but not column 5.
  return it != pieces_.begin() + static_cast<std::ptrdiff_t>(end) && it->left <= x;
}

TRect TRegion::BoundingBox() const {
  if (pieces_.empty()) return {};
  // Band order already gives the top and bottom; left and right can come from any band, so they
  // need the scan.
  TRect box{pieces_.front().left, pieces_.front().top, pieces_.back().right, pieces_.back().bottom};
  for (const TRect& p : pieces_) {
    box.left = std::min(box.left, p.left);
    box.right = std::max(box.right, p.right);
  }
  return box;
}

}  // namespace gfx
