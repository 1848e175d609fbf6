/*
 * Tests the collection contract with GoogleTest: item order and IDs, batched updates, copying and
 * name paths. The fixtures are an item with one published value, a collection that records its
 * Update calls, and an owner that publishes its collection as a property. The collection makes
 * items of the class given to its constructor, so the tests can cast the result of Add to TColumn.
 */
#include "platform/classes/collection.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/reflection.h"

namespace classes {
namespace {

class TColumn : public TCollectionItem {
  ORB_CLASS(TColumn, TCollectionItem)
 public:
  using TCollectionItem::TCollectionItem;
  static void Publish(Publisher<TColumn>& p) { p.Property("Width", &TColumn::width); }
  // Copying a collection assigns item by item, so this override is what carries the width across.
  void Assign(const TPersistent* source) override {
    if (auto* c = As<TColumn>(source)) {
      width = c->width;
      return;
    }
    TCollectionItem::Assign(source);
  }
  int32_t width = 0;
};

class TColumns : public TCollection {
  ORB_CLASS(TColumns, TCollection)
 public:
  explicit TColumns(TPersistent* owner = nullptr) : TCollection(TColumn::StaticClass(), owner) {}
  std::vector<TCollectionItem*> updates;

 protected:
  void Update(TCollectionItem* item) override { updates.push_back(item); }
};

class TGrid : public TPersistent {
  ORB_CLASS(TGrid, TPersistent)
 public:
  // The collection's name path takes its "Columns" part from this published property.
  static void Publish(Publisher<TGrid>& p) { p.ReadOnly("Columns", &TGrid::ColumnsOf); }
  TColumns* ColumnsOf() const { return columns; }
  AnsiString GetNamePath() const override { return "Grid1"; }
  TColumns* columns = new TColumns(this);
  ~TGrid() override { delete columns; }
};

TEST(Collection, AddInsertDeleteAndIds) {
  TColumns columns;
  auto* a = static_cast<TColumn*>(columns.Add());
  auto* b = static_cast<TColumn*>(columns.Add());
  // The order is now c, a, b, so b moves from index 1 to 2.
  auto* c = static_cast<TColumn*>(columns.Insert(0));
  EXPECT_EQ(a->ClassType(), TColumn::StaticClass());
  EXPECT_EQ(columns.Count(), 3);
  EXPECT_EQ(columns.Items(0), c);
  EXPECT_EQ(b->Index(), 2);
  EXPECT_EQ(columns.FindItemID(b->ID()), b);
  EXPECT_NE(a->ID(), c->ID());

  columns.Delete(0);
  EXPECT_EQ(columns.Count(), 2);
  delete a;  // an item leaves its collection when destroyed
  EXPECT_EQ(columns.Count(), 1);
  EXPECT_EQ(columns.Items(0), b);
  EXPECT_THROW(columns.Items(1), rtl::EListError);
  // One item is left, so only 0 and 1 are valid places to insert.
  EXPECT_THROW(columns.Insert(5), rtl::EListError);

  TColumns other;
  // From here on `other` owns b and destroys it.
  b->SetCollection(&other);
  EXPECT_EQ(columns.Count(), 0);
  EXPECT_EQ(other.Items(0), b);
}

TEST(Collection, UpdatesAreBatched) {
  TColumns columns;
  columns.BeginUpdate();
  columns.Add();
  columns.Add();
  EXPECT_TRUE(columns.updates.empty());
  columns.EndUpdate();
  // Two adds in one batch leave a single null entry, meaning that all items may have changed.
  EXPECT_EQ(columns.updates, std::vector<TCollectionItem*>{nullptr});
  columns.updates.clear();
  columns.Clear();
  EXPECT_EQ(columns.updates, std::vector<TCollectionItem*>{nullptr});
  EXPECT_EQ(columns.UpdateCount(), 0);
}

TEST(Collection, AssignAndNamePaths) {
  TGrid grid;
  for (int w : {10, 20}) static_cast<TColumn*>(grid.columns->Add())->width = w;
  TColumns copy;
  // Assign clears this item first, so the count ends at 2, not 3.
  copy.Add();
  copy.Assign(grid.columns);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(static_cast<TColumn*>(copy.Items(1))->width, 20);
  EXPECT_THROW(copy.Assign(&grid), rtl::EConvertError);

  EXPECT_EQ(grid.columns->GetNamePath(), "Grid1.Columns");
  EXPECT_EQ(grid.columns->Items(1)->GetNamePath(), "Grid1.Columns[1]");
  // Without an owner the path starts with the class name.
  EXPECT_EQ(copy.Items(0)->GetNamePath(), "TColumns[0]");
  TColumn loose;
  EXPECT_EQ(loose.GetNamePath(), "TColumn");
}

}  // namespace
}  // namespace classes
