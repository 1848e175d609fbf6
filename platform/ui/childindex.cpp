/*
 * Finds the children that meet a rectangle by looking only at the grid cells under it. Insert
 * turns a child's bounds into a range of cells with CellsOf, stores that range on the child and
 * puts a pointer in each cell's list, or in wide_ when the range is large. Remove goes back by the
 * stored range, so it has to run against the grid the child was filed in. Collect walks wide_ and
 * the cells, using a query mark to skip repeats.
 */
#include "platform/ui/childindex.h"

#include <algorithm>
#include <cmath>

namespace ui::detail {

namespace {
// About this many cells over an area; cells are at least 16 pixels wide.
constexpr int64_t kCellsPerArea = 1024;
constexpr int32_t kSmallestCell = 16;
// A child that covers more cells than this (a sixteenth of the grid) is kept with the wide children.
constexpr int64_t kMostCellsPerChild = 64;

// Counts queries, so that a child met in several cells is reported once (the window layer runs on one thread).
constinit uint64_t gQueryMark = 0;

// The last entry fills the gap, so removal shifts nothing but the list keeps no order.
void Drop(std::vector<TIndexedChild*>& list, TIndexedChild* w) {
  auto it = std::find(list.rbegin(), list.rend(), w);
  if (it == list.rend()) return;
  *it = list.back();
  list.pop_back();
}
}  // namespace

void TChildIndex::Lay(const gfx::TRect& area) {
  area_ = area;
  cells_.clear();
  wide_.clear();
  cols_ = rows_ = 0;
  if (!area.IsEmpty()) {
    // For 2000 by 1500 this gives 2929.7 pixels a cell, a side of 55, then 37 columns and 28 rows.
    const double perCell = static_cast<double>(int64_t{area.Width()} * area.Height()) / kCellsPerArea;
    cellSize_ = std::max(kSmallestCell, static_cast<int32_t>(std::ceil(std::sqrt(perCell))));
    cols_ = static_cast<int32_t>((int64_t{area.Width()} + cellSize_ - 1) / cellSize_);
    rows_ = static_cast<int32_t>((int64_t{area.Height()} + cellSize_ - 1) / cellSize_);
    cells_.resize(static_cast<size_t>(cols_) * static_cast<size_t>(rows_));
  }
}

gfx::TRect TChildIndex::CellsOf(const gfx::TRect& rect) const {
  const gfx::TRect r = gfx::Intersect(rect, area_);
  if (r.IsEmpty() || cells_.empty()) return {};
  const int64_t l = int64_t{r.left} - area_.left, t = int64_t{r.top} - area_.top;
  const int64_t rr = int64_t{r.right} - area_.left, b = int64_t{r.bottom} - area_.top;
  // Left and top round down, right and bottom round up: with cells of 55, the span 50 to 60 gives
  // columns 0 up to 2, exclusive.
  return {static_cast<int32_t>(l / cellSize_), static_cast<int32_t>(t / cellSize_),
          static_cast<int32_t>((rr + cellSize_ - 1) / cellSize_), static_cast<int32_t>((b + cellSize_ - 1) / cellSize_)};
}

void TChildIndex::Insert(TIndexedChild& child) {
  const gfx::TRect cells = CellsOf(child.bounds);
  child.indexCells = cells;
  child.indexWide = false;
  if (cells.IsEmpty()) return;
  if (int64_t{cells.Width()} * cells.Height() > kMostCellsPerChild) {
    child.indexWide = true;
    wide_.push_back(&child);
    return;
  }
  for (int32_t row = cells.top; row < cells.bottom; ++row)
    for (int32_t col = cells.left; col < cells.right; ++col) Cell(col, row).push_back(&child);
}

void TChildIndex::Remove(TIndexedChild& child) {
  const gfx::TRect cells = child.indexCells;
  if (child.indexWide) {
    Drop(wide_, &child);
  } else if (!cells.IsEmpty()) {
    for (int32_t row = cells.top; row < cells.bottom; ++row)
      for (int32_t col = cells.left; col < cells.right; ++col) Drop(Cell(col, row), &child);
  }
  child.indexCells = {};
  child.indexWide = false;
}

void TChildIndex::Collect(const gfx::TRect& rect, std::vector<TIndexedChild*>& out) const {
  const gfx::TRect inside = gfx::Intersect(rect, area_);
  if (inside.IsEmpty()) return;
  // Incremented before use, so the first mark is 1 and a child's initial indexMark of 0 can't
  // match it.
  const uint64_t mark = ++gQueryMark;
  auto consider = [&](TIndexedChild* w) {
    if (w->indexMark == mark) return;
    w->indexMark = mark;
    // Sharing a cell doesn't mean overlapping, so the bounds themselves decide.
    if (!gfx::Intersect(w->bounds, inside).IsEmpty()) out.push_back(w);
  };
  for (TIndexedChild* w : wide_) consider(w);
  const gfx::TRect cells = CellsOf(inside);
  for (int32_t row = cells.top; row < cells.bottom; ++row)
    for (int32_t col = cells.left; col < cells.right; ++col)
      for (TIndexedChild* w : cells_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col)])
        consider(w);
}

}  // namespace ui::detail
