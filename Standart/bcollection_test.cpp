/*
 * Checks the collection's capacity rule, index limits, clearing of entries, ordering and disposal
 * by driving it through its public methods and reading back Count, Capacity and GetItem. Pool owns
 * the values while the lists hold plain references, so a list can drop or reorder entries without
 * affecting an object's lifetime. TValues replaces address order with integer order, which Search,
 * SortItems and the linear lookups then follow, and logs FreeItem calls instead of deleting.
 */
#include "Standart/bcollection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace standart {
namespace {

struct TValue : TObject {
  explicit TValue(int v) : value(v) {}
  int value;
};

// Compares by value; records what it frees.
class TValues : public TBCollection {
 public:
  using TBCollection::TBCollection;
  // The casts are unchecked, so sorting and searching need every entry and the key to be a
  // non-null TValue; empty entries made by SetCount would break them.
  int32_t Compare(TObject* a, TObject* b) override {
    int x = static_cast<TValue*>(a)->value, y = static_cast<TValue*>(b)->value;
    return x < y ? -1 : x > y ? 1 : 0;
  }
  // Only an explicit FreeAll on a live list reaches this override; during base destruction the
  // base FreeItem runs instead.
  void FreeItem(TObject* item) override { freed.push_back(static_cast<TValue*>(item)->value); }
  std::vector<int> freed;
};

// Each value has its own heap allocation, so the pointers handed out stay valid when the vector
// reallocates, until the pool itself is destroyed.
struct Pool {
  std::vector<std::unique_ptr<TValue>> values;
  TValue* operator()(int v) { return values.emplace_back(std::make_unique<TValue>(v)).get(); }
};

std::vector<int> ValuesOf(const TBCollection& c) {
  std::vector<int> out;
  for (int i = 0; i < c.Count(); ++i) out.push_back(static_cast<TValue*>(c.GetItem(i))->value);
  return out;
}

TEST(BCollection, CreationClampsAndGrowth) {
  TBCollection zero(0, 0);
  EXPECT_EQ(zero.Delta(), 1);

  struct Case {
    int32_t capacity, delta, grown;
  };
  Pool v;
  // With delta 384 the switch to growth by a fifth comes above 384 * 5 = 1920: 10 becomes 10 + 384
  // = 394, while 2000 becomes 2000 * 6 / 5 = 2400.
  for (const Case& c : {Case{10, 384, 394}, Case{2000, 384, 2400}, Case{0, 1, 1}, Case{128, 384, 512}}) {
    TBCollection list(c.capacity, c.delta);
    for (int i = 0; i < c.capacity; ++i) list.Insert(v(i));
    EXPECT_EQ(list.Capacity(), c.capacity);
    list.Insert(v(-1));
    EXPECT_EQ(list.Capacity(), c.grown) << c.capacity << "/" << c.delta;
    EXPECT_EQ(list.Count(), c.capacity + 1);
  }

  TBCollection list(4, 1);
  list.SetCapacity(-5);
  EXPECT_EQ(list.Capacity(), 0);
  list.Insert(v(1));
  list.Insert(v(2));
  list.SetCapacity(1);  // never below Count
  EXPECT_EQ(list.Capacity(), 2);
  // SetCount asks for exactly the capacity it needs, so the result is 5 whatever the growth rule
  // would give.
  list.SetCount(5);
  EXPECT_EQ(list.Capacity(), 5);
  EXPECT_EQ(list.GetItem(4), nullptr);
  // Shrinking the count leaves the capacity at 5, so the next call reuses the old slot without any
  // resize.
  list.SetCount(1);
  list.SetCount(2);  // an entry coming back after a shrink is cleared
  EXPECT_EQ(list.GetItem(1), nullptr);
  list.SetCount(-3);
  EXPECT_EQ(list.Count(), 0);
}

// Arrays of pages of their own (8 MiB and more) grow, shrink and come back to the heap with their entries, by the
// same rule.
TEST(BCollection, LargeArraysKeepTheirEntries) {
  TValue value(7);
  TBCollection list(128, 384);
  for (int i = 0; i < 1200000; ++i) list.Insert(i % 2 ? &value : nullptr);
  EXPECT_EQ(list.Count(), 1200000);
  // Repeats the growth rule independently: 128, 512, 896, 1280, 1664, 2048, then a fifth more with
  // the fraction cut, 2457.
  int32_t expected = 128;
  while (expected < 1200000) expected = expected > 384 * 5 ? expected * 6 / 5 : expected + 384;
  EXPECT_EQ(list.Capacity(), expected);
  list.InsertAt(1, &value);  // moves every later entry
  for (int i = 0; i < list.Count(); ++i) {
    // Entry i now holds what was at i - 1. The odd positions held the value, so after the shift it
    // is found at the even ones, plus the inserted entry 1.
    ASSERT_EQ(list.GetItem(i), i == 1 || (i > 0 && i % 2 == 0) ? &value : nullptr) << i;
  }
  list.SetCount(1100001);
  // With 8-byte references this is 8800008 bytes, just above 8 MiB (8388608), which makes the
  // array shrink without leaving its own pages.
  list.SetCapacity(1100001);  // still pages of its own
  list.SetCount(1200000);     // the entries coming back are cleared, also those in the last page kept
  EXPECT_EQ(list.GetItem(1100000), &value);
  for (int i = 1100001; i < 1200000; ++i) ASSERT_EQ(list.GetItem(i), nullptr) << i;
  list.SetCount(3);
  list.SetCapacity(3);  // back to the heap
  EXPECT_EQ(list.GetItem(0), nullptr);
  EXPECT_EQ(list.GetItem(1), &value);
  EXPECT_EQ(list.GetItem(2), &value);
  list.SetCount(0);
  list.SetCapacity(0);
  EXPECT_EQ(list.Capacity(), 0);
}

TEST(BCollection, IndexesOutOfRangeAreIgnored) {
  Pool v;
  TValues list(2, 2);
  list.InsertAt(0, v(1));
  list.InsertAt(list.Count(), v(2));  // appends
  list.InsertAt(list.Count() + 1, v(3));
  list.InsertAt(-1, v(4));
  EXPECT_EQ(ValuesOf(list), (std::vector<int>{1, 2}));
  EXPECT_EQ(list.GetItem(-1), nullptr);
  EXPECT_EQ(list.GetItem(2), nullptr);
  // Count is a valid position for InsertAt but not for SetItem, which replaces existing entries
  // only.
  list.SetItem(2, v(9));
  list.DeleteAt(2);
  list.DeleteAt(-1);
  EXPECT_EQ(ValuesOf(list), (std::vector<int>{1, 2}));
  list.SetItem(0, v(7));
  list.DeleteAt(1);
  EXPECT_EQ(ValuesOf(list), std::vector<int>{7});
  list.DeleteAll();
}

TEST(BCollection, SearchIsTheLowerBound) {
  Pool v;
  TValues list(4, 4);
  for (int x : {10, 20, 20, 30}) list.Insert(v(x));
  struct Case {
    int key;
    bool found;
    int32_t index;
  };
  // For key 20 the probes hit indexes 2, 1 and 0 and end at 1, the first of the equal pair. Key 35
  // ends at 4, which is Count, so no entry is read there.
  for (const Case& c : {Case{20, true, 1}, Case{25, false, 3}, Case{5, false, 0}, Case{35, false, 4}, Case{10, true, 0},
                        Case{30, true, 3}}) {
    int32_t index = -1;
    EXPECT_EQ(list.Search(v(c.key), index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
  TObject* found = nullptr;
  EXPECT_TRUE(list.FindItem(v(30), found));
  EXPECT_EQ(static_cast<TValue*>(found)->value, 30);
  // The output still holds the 30 from the previous call, so this shows that a failed search
  // resets it to null.
  EXPECT_FALSE(list.FindItem(v(31), found));
  EXPECT_EQ(found, nullptr);

  TValue* late = v(20);
  EXPECT_EQ(list.InsertSorted(late), 1);  // before the first equal one
  EXPECT_EQ(list.GetItem(1), late);

  TValues empty(0, 1);
  int32_t index = -1;
  EXPECT_FALSE(empty.Search(v(1), index));
  EXPECT_EQ(index, 0);
  list.DeleteAll();
}

TEST(BCollection, HeapSortLinearSearchAndFreeAll) {
  Pool v;
  TValues list(8, 8);
  for (int x : {5, 1, 4, 1, 5, 9, 2, 6, 5, 3}) list.Insert(v(x));
  list.SortItems();
  EXPECT_EQ(ValuesOf(list), (std::vector<int>{1, 1, 2, 3, 4, 5, 5, 5, 6, 9}));

  TValues unsorted(4, 4);
  for (int x : {3, 8, 8}) unsorted.Insert(v(x));
  int32_t index = -1;
  EXPECT_TRUE(unsorted.LinearSearch(v(8), index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(unsorted.LinearSearch(v(4), index));
  // A failed linear search leaves the index at Count, not at an insertion point as Search does.
  EXPECT_EQ(index, 3);
  TObject* item = nullptr;
  EXPECT_TRUE(unsorted.LinearFind(v(3), item));

  unsorted.FreeAll();
  EXPECT_EQ(unsorted.freed, (std::vector<int>{8, 8, 3}));  // the last first
  EXPECT_EQ(unsorted.Count(), 0);
  list.DeleteAll();
}

}  // namespace
}  // namespace standart
