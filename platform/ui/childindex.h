// Internal to the window layer: the children of a window (or the top-level windows) filed by place, so that the
// children that meet a rectangle are found without walking every child. A grid of square cells lies over the
// parent's client area (the screen for top-level windows), each cell listing the children that reach into it; a
// child that reaches into many cells is kept in one list of wide children instead. What lies outside the area is
// filed nowhere: it can never show, since a parent clips its children.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/geometry.h"

namespace ui::detail {

struct TWindow;

class TChildIndex {
 public:
  // Lays the grid over `area` (the parent's client coordinates) and files `children` again by their bounds.
  void Reset(const gfx::TRect& area, const std::vector<TWindow*>& children);
  // Files the child by its bounds (its place in the parent's client coordinates), or takes it out again: the
  // caller takes a child out before its bounds change and files it again after.
  void Insert(TWindow& child);
  void Remove(TWindow& child);
  // Appends to `out` the children whose bounds meet `rect` inside the area (parent's client coordinates), each
  // once, in no particular order.
  void Query(const gfx::TRect& rect, std::vector<TWindow*>& out) const;

 private:
  // The cells (columns left..right, rows top..bottom, exclusive) that the part of `rect` inside the area covers.
  gfx::TRect CellsOf(const gfx::TRect& rect) const;
  std::vector<TWindow*>& Cell(int32_t col, int32_t row) {
    return cells_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col)];
  }

  gfx::TRect area_;
  int32_t cellSize_ = 1;
  int32_t cols_ = 0;
  int32_t rows_ = 0;
  std::vector<std::vector<TWindow*>> cells_;
  std::vector<TWindow*> wide_;
};

}  // namespace ui::detail
