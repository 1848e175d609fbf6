/*
 * Checks that a store past the end pads the list and counts as one change, that a store within it
 * counts as one more, and that a refused index leaves no update open.
 */
#include "components/autoincstrings.h"

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"

namespace components {
namespace {

class ChangeCounter : public classes::TObject {
  ORB_CLASS(ChangeCounter, classes::TObject)

 public:
  void ListChanged(classes::TObject*) { ++changes; }
  int changes = 0;
};

TEST(AutoIncrementStringList, StoringBeyondTheEndGrowsTheListInOneChange) {
  tAutoIncrementStringList lines;
  ChangeCounter counter;
  lines.OnChange = classes::TNotifyEvent::Bind<&ChangeCounter::ListChanged>(&counter);
  // Through the base type the call reaches the growing store by virtual dispatch.
  classes::TStringList& asBase = lines;
  asBase.Put(5, "six");
  ASSERT_EQ(lines.Count(), 6);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[i], "");
  EXPECT_EQ(lines[5], "six");
  EXPECT_EQ(counter.changes, 1);
  lines.Put(2, "three");  // within the list: an ordinary store
  EXPECT_EQ(lines.Count(), 6);
  EXPECT_EQ(lines[2], "three");
  EXPECT_EQ(counter.changes, 2);
  // With -1 the padding loop adds nothing, so the base store raises.
  EXPECT_THROW(lines.Put(-1, "x"), rtl::EStringListError);
  EXPECT_EQ(lines.UpdateCount(), 0);
}

}  // namespace
}  // namespace components
