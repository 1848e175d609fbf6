#include "platform/ui/childindex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/ui/windowstate.h"

namespace ui::detail {
namespace {

// Children of every size (from a pixel to wider than the parent, partly or wholly outside it) filed, moved and
// taken out, against the children that meet each query worked out one by one.
TEST(ChildIndex, QueriesFindExactlyTheChildrenThatMeetTheRectangle) {
  std::mt19937 rng(2502);
  const TRect area = gfx::Rect(0, 0, 2000, 1500);
  auto randomRect = [&] {
    std::uniform_int_distribution<int> at(-300, 2100), size(0, 1200), small(0, 40);
    const int w = rng() % 3 == 0 ? size(rng) : small(rng), h = rng() % 3 == 0 ? size(rng) : small(rng);
    return gfx::Bounds(at(rng), at(rng), w, h);
  };
  std::vector<std::unique_ptr<TWindow>> windows;
  std::vector<TWindow*> filed;
  TChildIndex index;
  index.Reset(area);
  for (int i = 0; i < 400; ++i) {
    windows.push_back(std::make_unique<TWindow>());
    windows.back()->bounds = randomRect();
    index.Insert(*windows.back());
    filed.push_back(windows.back().get());
  }
  auto expectQueries = [&] {
    for (int q = 0; q < 200; ++q) {
      const TRect r = randomRect();
      std::vector<TWindow*> got;
      index.Query(r, got);
      std::vector<TWindow*> want;
      for (TWindow* w : filed)
        if (!Intersect(Intersect(w->bounds, area), r).IsEmpty()) want.push_back(w);
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      ASSERT_EQ(got, want) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
  };
  expectQueries();
  // Moves (out and in again), children taken out, and the grid laid again over a new area.
  for (int i = 0; i < 200; ++i) {
    TWindow* w = filed[rng() % filed.size()];
    index.Remove(*w);
    w->bounds = randomRect();
    index.Insert(*w);
  }
  for (int i = 0; i < 100; ++i) {
    const size_t k = rng() % filed.size();
    index.Remove(*filed[k]);
    filed.erase(filed.begin() + static_cast<std::ptrdiff_t>(k));
  }
  expectQueries();
  index.Reset(gfx::Rect(0, 0, 2000, 1500), filed);
  expectQueries();
}

}  // namespace
}  // namespace ui::detail
