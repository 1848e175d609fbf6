#include "platform/gfx/region.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>

namespace gfx {
namespace {

// Regions over a 32 x 32 field, against the same operations on a set of pixels.
constexpr int kSide = 32;
using TPixels = std::bitset<kSide * kSide>;

TPixels PixelsOf(const TRect& r) {
  TPixels p;
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, kSide); ++y)
    for (int x = std::max(r.left, 0); x < std::min(r.right, kSide); ++x) p.set(static_cast<size_t>(y * kSide + x));
  return p;
}

TPixels PixelsOf(const TRegion& region) {
  TPixels p;
  for (const TRect& r : region.Rects()) {
    const TPixels piece = PixelsOf(r);
    EXPECT_TRUE((p & piece).none()) << "pieces overlap";
    p |= piece;
  }
  return p;
}

// The banded form: bands from the top, pieces of a band sharing top and bottom, from the left, neither
// overlapping nor touching; touching bands differ.
void ExpectBanded(const TRegion& region) {
  const auto& v = region.Rects();
  size_t band = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    ASSERT_FALSE(v[i].IsEmpty());
    if (i > band && v[i].top == v[band].top) {
      EXPECT_EQ(v[i].bottom, v[band].bottom);
      EXPECT_GT(v[i].left, v[i - 1].right);
      continue;
    }
    if (i > 0) {
      EXPECT_GE(v[i].top, v[i - 1].bottom);
      if (v[i].top == v[i - 1].bottom) {
        // Touching bands must differ in their spans.
        std::vector<std::pair<int, int>> above, below;
        for (size_t k = band; k < i; ++k) above.emplace_back(v[k].left, v[k].right);
        for (size_t k = i; k < v.size() && v[k].top == v[i].top; ++k) below.emplace_back(v[k].left, v[k].right);
        EXPECT_NE(above, below);
      }
    }
    band = i;
  }
}

// A rectangle inside the field, sometimes empty.
TRect RandomRect(std::mt19937& rng) {
  std::uniform_int_distribution<int> at(0, kSide - 1), size(0, 14);
  const int x = at(rng), y = at(rng);
  return Rect(x, y, std::min(x + size(rng), kSide), std::min(y + size(rng), kSide));
}

TEST(Region, EveryOperationMatchesThePixelsItStandsFor) {
  std::mt19937 rng(2501);
  for (int round = 0; round < 400; ++round) {
    std::vector<TRect> ra, rb;
    for (int i = rng() % 8; i >= 0; --i) ra.push_back(RandomRect(rng));
    for (int i = rng() % 8; i >= 0; --i) rb.push_back(RandomRect(rng));
    TPixels pa, pb;
    for (const TRect& r : ra) pa |= PixelsOf(r);
    for (const TRect& r : rb) pb |= PixelsOf(r);
    // Built in one step and one rectangle at a time: the same region.
    const TRegion a(ra), b(rb);
    TRegion stepwise;
    for (const TRect& r : ra) stepwise.Add(r);
    EXPECT_EQ(stepwise, a);
    ExpectBanded(a);
    EXPECT_EQ(PixelsOf(a), pa);

    TRegion u = a, i = a, d = a;
    u.Add(b);
    i.IntersectWith(b);
    d.Subtract(b);
    for (const TRegion* r : {&u, &i, &d}) ExpectBanded(*r);
    EXPECT_EQ(PixelsOf(u), pa | pb);
    EXPECT_EQ(PixelsOf(i), pa & pb);
    EXPECT_EQ(PixelsOf(d), pa & ~pb);

    const TRect cut = RandomRect(rng);
    const TPixels pc = PixelsOf(cut);
    TRegion byRect = a, minusRect = a;
    byRect.IntersectWith(cut);
    minusRect.Subtract(cut);
    ExpectBanded(byRect);
    ExpectBanded(minusRect);
    EXPECT_EQ(PixelsOf(byRect), pa & pc);
    EXPECT_EQ(PixelsOf(minusRect), pa & ~pc);
    EXPECT_EQ(a.Cut(cut), byRect);
    TPixels pieces;
    for (const TRect& r : a.PiecesIn(cut)) pieces |= PixelsOf(r);
    EXPECT_EQ(pieces, pa & pc);
    EXPECT_EQ(a.Intersects(cut), (pa & pc).any());

    for (int k = 0; k < 8; ++k) {
      const int x = static_cast<int>(rng() % kSide), y = static_cast<int>(rng() % kSide);
      EXPECT_EQ(a.Contains(x, y), pa.test(static_cast<size_t>(y * kSide + x)));
    }
    TRect box;
    for (const TRect& r : ra) {
      if (r.IsEmpty()) continue;
      box = box.IsEmpty() ? r
                          : Rect(std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                                 std::max(box.bottom, r.bottom));
    }
    EXPECT_EQ(a.BoundingBox(), box);
  }
}

TEST(Region, ManyRectanglesMergeIntoFewBands) {
  // A grid of touching cells is one rectangle; with a gap in every cell, one band per row of gaps.
  std::vector<TRect> cells;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) cells.push_back(Bounds(x * 10, y * 8, 10, 8));
  EXPECT_EQ(TRegion(cells).Rects(), std::vector<TRect>{Rect(0, 0, 1000, 800)});
  TRegion holes(Rect(0, 0, 1000, 800));
  std::vector<TRect> inner;
  for (const TRect& c : cells) inner.push_back(Rect(c.left + 1, c.top + 1, c.right - 1, c.bottom - 1));
  holes.Subtract(TRegion(inner));
  ExpectBanded(holes);
  // A full-width band above, below and between the rows of gaps (101 of them), and in each row of gaps a band of
  // 101 posts.
  EXPECT_EQ(holes.Rects().size(), 101u + 100u * 101u);
}

TEST(Region, OffsetsAtTheEndsOfTheRangeKeepWhatStays) {
  TRegion r(Rect(0, 0, 10, 10));
  r.Add(Rect(20, 0, 30, 10));
  TRegion moved = r;
  moved.Offset(5, -3);
  EXPECT_EQ(moved.Rects(), (std::vector<TRect>{Rect(5, -3, 15, 7), Rect(25, -3, 35, 7)}));
  moved = r;
  moved.Offset(INT32_MAX - 25, 0);
  EXPECT_EQ(moved.BoundingBox().right, INT32_MAX);
  ExpectBanded(moved);
}

}  // namespace
}  // namespace gfx
