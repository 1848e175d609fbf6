/*
 * Walks the shared values through load, repeated load, unload, repeated unload and a second load,
 * all in one test because the set is process-wide state.
 */
#include "numeric/numericvalues.h"

#include <gtest/gtest.h>

namespace numeric {
namespace {

TEST(NumericValues, LoadCreatesAndUnloadFrees) {
  // Holds only if nothing in this process has loaded the set before.
  ASSERT_EQ(SharedNumber(0), nullptr);
  LoadNumericValues();
  const uint8_t scales[kSharedNumberCount] = {2, 2, 2, 2, 3, 3, 2};
  for (int i = 0; i < kSharedNumberCount; ++i) {
    TNumeric* n = SharedNumber(i);
    ASSERT_NE(n, nullptr) << i;
    EXPECT_EQ(n->Scale(), scales[i]) << i;
    EXPECT_EQ(n->RoundMode(), rmHalfAwayFromZero);
    EXPECT_EQ(n->Value(), 0);
  }
  EXPECT_EQ(SharedNumber(kSharedNumberCount), nullptr);
  EXPECT_EQ(SharedNumber(-1), nullptr);
  ASSERT_NE(SharedStub(), nullptr);
  EXPECT_EQ(SharedStub()->Value, 0);
  EXPECT_EQ(SharedCommaText(), ",");
  EXPECT_EQ(SharedPointText(), ".");

  TNumeric* first = SharedNumber(0);
  LoadNumericValues();  // a second load step keeps the loaded set
  // The same pointer shows that nothing was rebuilt, so pointers handed out earlier stay valid.
  EXPECT_EQ(SharedNumber(0), first);

  UnloadNumericValues();
  EXPECT_EQ(SharedNumber(0), nullptr);
  EXPECT_EQ(SharedStub(), nullptr);
  EXPECT_TRUE(SharedCommaText().IsEmpty());
  EXPECT_TRUE(SharedPointText().IsEmpty());
  UnloadNumericValues();

  // The library may be loaded again in the same process.
  LoadNumericValues();
  EXPECT_NE(SharedNumber(6), nullptr);
  // Leaves the set unloaded, as the first check needs when the test is repeated.
  UnloadNumericValues();
}

}  // namespace
}  // namespace numeric
