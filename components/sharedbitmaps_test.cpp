/*
 * Tests the reference counting of shared bitmaps and the slot table built on it. A bitmap type
 * that counts its destructions shows when the last reference goes, and the fixture resets that
 * count before each test and empties the slots after it, because both outlive a single test.
 */
#include "components/sharedbitmaps.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace components {
namespace {

int destroyed = 0;
struct TWatchedBitmap : tReusableBitmap {
  ~TWatchedBitmap() override { ++destroyed; }
};

class SharedBitmaps : public ::testing::Test {
 protected:
  void SetUp() override { destroyed = 0; }
  void TearDown() override { ReleaseSharedBitmaps(); }
};

TEST_F(SharedBitmaps, TheLastReleaseDestroysAndAReleaseAtZeroDoesNot) {
  auto* b = new TWatchedBitmap;
  EXPECT_EQ(b->RefCount(), 0);
  AddRef(b);
  AddRef(b);
  Release(b);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(b->RefCount(), 1);
  Release(b);
  EXPECT_EQ(destroyed, 1);

  // On the stack, so a delete here would be an error: Release sees a previous count of 0, not 1,
  // and only lowers it to -1.
  TWatchedBitmap kept;
  Release(&kept);
  EXPECT_EQ(kept.RefCount(), -1);
  EXPECT_EQ(destroyed, 1);
  AddRef(nullptr);
  Release(nullptr);
}

TEST_F(SharedBitmaps, TheLookupAnswersFilledSlotsOfTypeZeroWithAReferenceForTheCaller) {
  EXPECT_EQ(SharedImageLookup(0, -3), nullptr);  // empty slot
  auto* b = new TWatchedBitmap;
  SetSharedBitmap(-3, b);
  EXPECT_EQ(b->RefCount(), 1);
  ui::TBitmap* got = SharedImageLookup(0, -3);
  EXPECT_EQ(got, b);
  EXPECT_EQ(b->RefCount(), 2);
  // Returns the lookup's reference, 2 to 1, leaving the slot as sole owner.
  Release(b);
  for (int32_t index : {-10, 0, 1, -2}) EXPECT_EQ(SharedImageLookup(0, index), nullptr) << index;
  for (int32_t index : {-3, -1, -9}) EXPECT_EQ(SharedImageLookup(1, index), nullptr) << index;
  SetSharedBitmap(-10, b);  // no such slot
  EXPECT_EQ(b->RefCount(), 1);

  // Another bitmap in the slot releases the first; library end releases every slot.
  auto* c = new TWatchedBitmap;
  SetSharedBitmap(-3, c);
  // The slot held the only reference to b, so replacing it destroys b.
  EXPECT_EQ(destroyed, 1);
  auto* d = new TWatchedBitmap;
  SetSharedBitmap(-9, d);
  ReleaseSharedBitmaps();
  // b went earlier; c and d go now.
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(SharedImageLookup(0, -9), nullptr);
}

TEST_F(SharedBitmaps, ReferencesMayComeAndGoOnManyThreads) {
  auto* b = new TWatchedBitmap;
  AddRef(b);  // the test's own
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([b] {
      for (int i = 0; i < 10000; ++i) {
        // With the test's own reference the count stays between 1 and 9, so no thread's Release
        // can destroy b.
        AddRef(b);
        Release(b);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(b->RefCount(), 1);
  EXPECT_EQ(destroyed, 0);
  Release(b);
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace components
