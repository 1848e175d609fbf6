// Points, sizes and rectangles in pixels. A rectangle includes its left and top edges and excludes its right and
// bottom edges; it is empty when right <= left or bottom <= top.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

namespace gfx {

struct TPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  // Widths of rectangles wider than the 32-bit range are not meaningful; callers keep to sane rectangles.
  int32_t Width() const { return static_cast<int32_t>(int64_t{right} - left); }
  int32_t Height() const { return static_cast<int32_t>(int64_t{bottom} - top); }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) { return {left, top, right, bottom}; }
// Sums that leave the 32-bit range stop at its ends, so coordinates taken from outside input cannot overflow.
constexpr int32_t SaturatedAdd(int32_t a, int32_t b) {
  int64_t s = int64_t{a} + b;
  return static_cast<int32_t>(s < INT32_MIN ? INT32_MIN : s > INT32_MAX ? INT32_MAX : s);
}

constexpr TRect Bounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  return {left, top, SaturatedAdd(left, width), SaturatedAdd(top, height)};
}

// The common part of two rectangles; empty rectangles come back as {0,0,0,0}.
inline TRect Intersect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return r.IsEmpty() ? TRect{} : r;
}

inline TRect Offset(const TRect& r, int32_t dx, int32_t dy) {
  return {SaturatedAdd(r.left, dx), SaturatedAdd(r.top, dy), SaturatedAdd(r.right, dx), SaturatedAdd(r.bottom, dy)};
}

}  // namespace gfx
