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

// What the index knows of a child: its bounds, and where it is filed (kept by the index).
struct TIndexedChild {
  gfx::TRect bounds;  // parent's client coordinates
  gfx::TRect indexCells;
  bool indexWide = false;
  uint64_t indexMark = 0;
};

class TChildIndex {
 public:
  // Lays the grid over `area` (the parent's client coordinates) and files `children` again by their bounds (none:
  // an index of no children).
  void Reset(const gfx::TRect& area) { Lay(area); }
  template <class C>
  void Reset(const gfx::TRect& area, const std::vector<C*>& children) {
    Lay(area);
    for (C* c : children) {
      c->indexCells = {};
      c->indexWide = false;
      Insert(*c);
    }
  }
  // Files the child by its bounds (its place in the parent's client coordinates), or takes it out again: the
  // caller takes a child out before its bounds change and files it again after.
  void Insert(TIndexedChild& child);
  void Remove(TIndexedChild& child);
  // Appends to `out` the children whose bounds meet `rect` inside the area (parent's client coordinates), each
  // once, in no particular order. C is the class of every child filed.
  template <class C>
  void Query(const gfx::TRect& rect, std::vector<C*>& out) const {
    scratch_.clear();
    Collect(rect, scratch_);
    for (TIndexedChild* c : scratch_) out.push_back(static_cast<C*>(c));
  }

 private:
  void Lay(const gfx::TRect& area);
  void Collect(const gfx::TRect& rect, std::vector<TIndexedChild*>& out) const;
  // The cells (columns left..right, rows top..bottom, exclusive) that the part of `rect` inside the area covers.
  gfx::TRect CellsOf(const gfx::TRect& rect) const;
  std::vector<TIndexedChild*>& Cell(int32_t col, int32_t row) {
    return cells_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col)];
  }

  gfx::TRect area_;
  int32_t cellSize_ = 1;
  int32_t cols_ = 0;
  int32_t rows_ = 0;
  std::vector<std::vector<TIndexedChild*>> cells_;
  std::vector<TIndexedChild*> wide_;
  mutable std::vector<TIndexedChild*> scratch_;  // what a query found, before it is handed out
};

}  // namespace ui::detail
