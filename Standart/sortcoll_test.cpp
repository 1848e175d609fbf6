/*
 * Exercises the sorted collection, its keyed items, the property comparison and creation by class
 * name, using small item classes defined here. TDish carries properties of several kinds and
 * reports its destruction, TDishes can veto deletions, and TLinked knows the collection that holds
 * it, which makes it detach when it dies or changes its key. Most tests fill a collection in a
 * deliberately unsorted order and then check the keys through Ids. Items made by CreateItem belong
 * to their collection, while items made with new or on the stack stay with the test unless an
 * insertion takes them.
 */
#include "Standart/sortcoll.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Standart/autocreate.h"
#include "platform/classes/assertion.h"
#include "platform/classes/collection.h"
#include "platform/classes/registry.h"

namespace sorttest {

using namespace standart;
using classes::AnsiString;
using classes::Publisher;

class TNote : public TPersistent {
  ORB_CLASS(TNote, TPersistent)
 public:
  static void Publish(Publisher<TNote>& p) { p.Property("Text", &TNote::text); }
  void Assign(const TPersistent* source) override {
    if (auto* n = classes::As<TNote>(source)) {
      text = n->text;
      return;
    }
    TPersistent::Assign(source);
  }
  AnsiString text;
};

// A keyed item with an ordinal, a text, a float and an object property.
class TDish : public TIntegerId {
  ORB_CLASS(TDish, TIntegerId)
 public:
  using TIntegerId::TIntegerId;
  // Records the key before the item is gone, so a test can count which items were destroyed. The
  // vector that freed points to must outlive the item.
  ~TDish() override {
    if (freed) freed->push_back(Id);
    delete note;
  }
  static void Publish(Publisher<TDish>& p) {
    p.Property("Price", &TDish::price);
    p.Property("Name", &TDish::name);
    p.Property("Weight", &TDish::weight);
    p.ReadOnly("Note", &TDish::note);
    // An unstored property is skipped by Assign but still seen by Differs, which the assignment
    // test relies on.
    p.Property("Secret", &TDish::secret).Stored(false);
  }
  int32_t price = 0;
  AnsiString name;
  double weight = 0;
  TNote* note = new TNote;
  int32_t secret = 0;
  std::vector<int32_t>* freed = nullptr;
};

class TDishes : public TSortCollection {
  ORB_CLASS(TDishes, TSortCollection)
 public:
  TDishes() { SetItemClass(TDish::StaticClass()); }
  TDish* Add(int32_t id) { return static_cast<TDish*>(CreateItem(id, nullptr)); }
  bool vetoDelete = false;
  // Refuses only deletions of a real item, and only while vetoDelete is set. Every other action is
  // let through.
  bool Accept(TIdentItem*& item, uint8_t action) override { return !(vetoDelete && action == kAcceptDelete && item); }
};

// An item that names the collection holding it.
class TLinked : public TIntegerId {
  ORB_CLASS(TLinked, TIntegerId)
 public:
  TLinked(int32_t id, TObject* owner) : TIntegerId(id, owner) {}
  // Detaching has to happen in this destructor: once a base destructor runs, GetCollection no
  // longer resolves to this class and the collection could not be found.
  ~TLinked() override { DetachBeforeDestruction(); }
  TSortCollection* GetCollection() const override { return home; }
  // Set by the tests after creation, since the constructor does not know the collection. Null
  // means the item belongs to none.
  TSortCollection* home = nullptr;
};

std::vector<int32_t> Ids(const TSortCollection& c) {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < c.Count(); ++i) ids.push_back(c.GetItem(i)->GetId());
  return ids;
}

TEST(SortCollection, DefaultsAndGrowth) {
  TSortCollection c;
  EXPECT_EQ(c.Duplicates(), dmAccept);
  EXPECT_EQ(c.Capacity(), 128);
  EXPECT_EQ(c.Delta(), 384);
  EXPECT_EQ(c.ItemClass(), nullptr);
  EXPECT_EQ(c.CreateItem(1, nullptr), nullptr);
  c.SetItemClass(TIntegerId::StaticClass());
  // The first 128 items fill the initial capacity, and the 129th makes it grow by Delta: 128 + 384
  // = 512. The 513th item below adds another 384, giving 896.
  for (int32_t i = 0; i < 129; ++i) c.CreateItem(i, nullptr);
  EXPECT_EQ(c.Capacity(), 512);
  for (int32_t i = 129; i < 513; ++i) c.CreateItem(i, nullptr);
  EXPECT_EQ(c.Capacity(), 896);
  EXPECT_EQ(c.GetCollectionName(), "TSortCollection");
  // Only keyed items go in.
  TNote stranger;
  // The note lives on the stack, so a collection that accepted it would later delete memory it
  // does not own.
  EXPECT_THROW(c.Insert(&stranger), classes::EInvalidCast);
  int32_t index;
  EXPECT_FALSE(c.Search(&stranger, index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(c.LinearSearch(&stranger, index));
}

TEST(SortCollection, DuplicateRules) {
  TDishes accept;
  // The right side of an assignment is evaluated first, so Count is read before Add: the first 5
  // gets price 0, the 3 gets 1 and the second 5 gets 2.
  for (int32_t id : {5, 3, 5}) accept.Add(id)->price = accept.Count();
  EXPECT_EQ(Ids(accept), (std::vector<int32_t>{3, 5, 5}));
  EXPECT_EQ(static_cast<TDish*>(accept.GetItem(1))->price, 2);  // the later one first
  EXPECT_EQ(static_cast<TDish*>(accept.GetItem(2))->price, 0);

  TDishes raise;
  raise.SetDuplicates(dmRaise);
  raise.Add(7);
  raise.Add(9);
  try {
    raise.Add(7);
    FAIL();
  } catch (const rtl::EListError& e) {
    EXPECT_EQ(e.Message(), "Item with key 7 already exists in collection.");
  }
  EXPECT_EQ(Ids(raise), (std::vector<int32_t>{7, 9}));

  TDishes ignore;
  ignore.SetDuplicates(dmIgnore);
  ignore.Add(7);
  ignore.Add(8);
  auto* extra = new TDish(7, nullptr);
  // The result 0 is the index of the 7 already present, not of the new item. InsertSorted takes no
  // ownership in that case, so the test deletes extra itself.
  EXPECT_EQ(ignore.InsertSorted(extra), 0);
  EXPECT_EQ(ignore.GetItem(0) == extra, false);
  delete extra;
  EXPECT_EQ(ignore.Add(7), nullptr);  // the duplicate made by CreateItem is not kept
  EXPECT_EQ(Ids(ignore), (std::vector<int32_t>{7, 8}));
}

TEST(SortCollection, EmptyEntriesAndQuietDuplicateErrorsStayOut) {
  // Growing the count would add entries that are no keyed items.
  TDishes c;
  c.Add(3);
  EXPECT_THROW(c.SetCount(4), classes::EInvalidCast);
  EXPECT_EQ(c.Count(), 1);
  EXPECT_EQ(c.IndexOfId(3), 0);

  // A DuplicateError that does not raise leaves the duplicate out.
  struct TQuietDishes : TDishes {
    // Returns instead of throwing, so InsertSorted hands back the index of the present item.
    // MakeItem sees a different pointer there, destroys the new item and returns null.
    void DuplicateError(int32_t id) override { refused.push_back(id); }
    std::vector<int32_t> refused;
  } quiet;
  quiet.SetDuplicates(dmRaise);
  quiet.Add(7);
  EXPECT_EQ(quiet.Add(7), nullptr);
  EXPECT_EQ(quiet.refused, std::vector<int32_t>{7});
  EXPECT_EQ(Ids(quiet), std::vector<int32_t>{7});
}

TEST(SortCollection, LookupsAndDeleteById) {
  std::vector<int32_t> freed;  // outlives the collection, whose items report into it
  TDishes c;
  // The order becomes 1, 2, 4, 4, 9. FindById therefore gives index 2, the first 4, while
  // IndexOfId scans from the end and gives 3.
  for (int32_t id : {1, 4, 2, 4, 9}) c.Add(id);
  EXPECT_EQ(c.ItemById(3), nullptr);
  EXPECT_EQ(c.IndexOfId(3), -1);
  int32_t index = -1;
  EXPECT_TRUE(c.FindById(4, index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(c.IndexOfId(4), 3);
  EXPECT_EQ(c.ItemById(9), c.GetItem(4));

  // The items report into the vector only from here on, so it lists what DeleteById destroys.
  for (int32_t i = 0; i < c.Count(); ++i) static_cast<TDish*>(c.GetItem(i))->freed = &freed;
  c.vetoDelete = true;
  c.DeleteById(4);
  EXPECT_EQ(c.Count(), 5);
  c.vetoDelete = false;
  c.DeleteById(4);
  EXPECT_EQ(Ids(c), (std::vector<int32_t>{1, 2, 9}));
  // Two entries of 4 show that both duplicates were destroyed, each of them once.
  EXPECT_EQ(freed, (std::vector<int32_t>{4, 4}));
  c.DeleteById(42);
  EXPECT_EQ(c.Count(), 3);
}

TEST(SortCollection, FindByIdWithAndWithoutTheSharedKey) {
  // Drops the shared key in case it was loaded earlier, so that the first lookup has to use a
  // temporary one.
  UnloadSortColl();
  TDishes c;
  // Only even keys are stored, so every odd id is an expected miss in the checks below.
  for (int32_t id = 0; id < 1000; id += 2) c.Add(id);
  int32_t index;
  EXPECT_TRUE(c.FindById(500, index));  // without the shared key: a temporary one
  LoadSortColl();
  std::vector<std::thread> threads;
  std::vector<int> misses(4, 0);
  std::vector<TDishes> others(4);
  for (auto& o : others) {
    for (int32_t id = 0; id < 1000; id += 2) o.Add(id);
  }
  // Each thread searches a collection of its own, which leaves the probe key as the state they
  // compete for. Each counts into its own element of misses, so no lock is needed.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int32_t id = 0; id < 20000; ++id) {
        int32_t at;
        bool found = others[t].FindById(id % 1000, at);
        if (found != (id % 2 == 0) || (found && others[t].GetItem(at)->GetId() != id % 1000)) ++misses[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(misses, std::vector<int>(4, 0));
  UnloadSortColl();
}

TEST(SortCollection, AssignCopiesSettingsKeysAndProperties) {
  TDishes source;
  source.SetDuplicates(dmRaise);
  for (int32_t id : {3, 1, 2}) {
    TDish* d = source.Add(id);
    d->price = id * 100;
    d->name = "dish" + std::to_string(id);
    d->note->text = "n" + std::to_string(id);
    d->secret = 7;
  }
  TSortCollection copy;
  // The target starts with another item class and a stray item 99, so the checks show that Assign
  // replaces both.
  copy.SetItemClass(TIntegerId::StaticClass());
  copy.CreateItem(99, nullptr);
  copy.Assign(&source);
  EXPECT_EQ(copy.ItemClass(), TDish::StaticClass());
  EXPECT_EQ(copy.Duplicates(), dmRaise);
  ASSERT_EQ(Ids(copy), (std::vector<int32_t>{1, 2, 3}));
  auto* second = static_cast<TDish*>(copy.GetItem(1));
  // Position 1 holds key 2, whose price was set to 2 * 100.
  EXPECT_EQ(second->price, 200);
  EXPECT_EQ(second->name, "dish2");
  EXPECT_EQ(second->note->text, "n2");  // the held object is assigned, not shared
  EXPECT_NE(second->note, static_cast<TDish*>(source.GetItem(1))->note);
  EXPECT_EQ(second->secret, 0);        // not stored: not copied
  EXPECT_TRUE(copy.Differs(&source));  // the collections' classes differ

  TDishes twin;
  twin.Assign(&source);
  EXPECT_TRUE(twin.Differs(&source));  // Differs compares the unstored Secret too
  // Secret was 7 in the source and stayed 0 in the copies. Resetting it removes the last
  // difference.
  for (int32_t i = 0; i < source.Count(); ++i) static_cast<TDish*>(source.GetItem(i))->secret = 0;
  EXPECT_FALSE(twin.Differs(&source));

  // Assigning a collection to itself must leave its items alone, not clear them first.
  copy.Assign(&copy);
  EXPECT_EQ(copy.Count(), 3);
  copy.Assign(nullptr);
  EXPECT_EQ(copy.Count(), 0);
  EXPECT_EQ(copy.ItemClass(), nullptr);

  // A source without an item class: its items' own classes make the copies.
  TSortCollection loose;
  loose.Insert(new TDish(5, nullptr));
  static_cast<TDish*>(loose.GetItem(0))->price = 55;
  copy.Assign(&loose);
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_EQ(copy.GetItem(0)->ClassType(), TDish::StaticClass());
  EXPECT_EQ(static_cast<TDish*>(copy.GetItem(0))->price, 55);

  TNote note;
  EXPECT_THROW(copy.Assign(&note), rtl::EConvertError);
}

TEST(SortCollection, AssignKeepsTheOrderOfEqualKeys) {
  TDishes source;
  // Count is again read before Add, so the names run from dish0 to dish5 in order of insertion.
  // Each new item goes before its equals: key 2 holds dish5, dish1 and key 4 holds dish4, dish2,
  // dish0.
  for (int32_t id : {4, 2, 4, 9, 4, 2}) source.Add(id)->name = "dish" + std::to_string(source.Count());
  std::vector<std::string> names;
  for (int32_t i = 0; i < source.Count(); ++i) names.push_back(static_cast<TDish*>(source.GetItem(i))->name.ToStd());
  ASSERT_EQ(names, (std::vector<std::string>{"dish5", "dish1", "dish4", "dish2", "dish0", "dish3"}));

  TDishes copy;
  // Inserting the copies one by one would turn each run of equal keys around, for example dish1,
  // dish5 for key 2. Assign has to undo that.
  copy.Assign(&source);
  std::vector<std::string> copied;
  for (int32_t i = 0; i < copy.Count(); ++i) copied.push_back(static_cast<TDish*>(copy.GetItem(i))->name.ToStd());
  EXPECT_EQ(copied, names);
  EXPECT_FALSE(copy.Differs(&source));
  EXPECT_FALSE(source.Differs(&copy));
}

TEST(SortCollection, DiffersComparesTextsAndOrdinalsButNotFloats) {
  TDishes a, b;
  for (TDishes* c : {&a, &b}) {
    for (int32_t id : {1, 2}) c->Add(id)->name = "x";
  }
  EXPECT_FALSE(a.Differs(&b));
  // Only the float differs now, and floats are not compared, so the collections still count as
  // equal.
  static_cast<TDish*>(b.GetItem(1))->weight = 2.5;
  EXPECT_FALSE(a.Differs(&b));
  // A change of letter case alone is a difference.
  static_cast<TDish*>(b.GetItem(1))->name = "X";
  EXPECT_TRUE(a.Differs(&b));
  static_cast<TDish*>(b.GetItem(1))->name = "x";
  static_cast<TDish*>(b.GetItem(0))->note->text = "changed";
  EXPECT_TRUE(a.Differs(&b));  // a held persistent object is compared too
  static_cast<TDish*>(b.GetItem(0))->note->text = "";
  b.Add(3);
  EXPECT_TRUE(a.Differs(&b));
  EXPECT_TRUE(a.Differs(nullptr));
  TSortCollection plain;
  EXPECT_TRUE(ObjectsDiffer(&a, &plain));
}

TEST(IdentItem, AssignBetweenClassLines) {
  TDish dish(1, nullptr);
  dish.price = 10;
  TIntegerId base(2, nullptr);
  // Related classes copy the properties of the common class (TIntegerId publishes none).
  base.Assign(&dish);
  dish.Assign(&base);
  EXPECT_EQ(dish.price, 10);
  TLinked linked(3, nullptr);
  try {
    // TDish and TLinked share TIntegerId, but neither descends from the other, so the assignment
    // is refused.
    linked.Assign(&dish);
    FAIL();
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TDish to a TLinked");
  }
  TNote note;
  EXPECT_THROW(dish.Assign(&note), rtl::EConvertError);
  // TIdentItem itself has no key to return; a descendant such as TIntegerId supplies it.
  EXPECT_THROW(TIdentItem().GetId(), classes::EAbstractError);
  EXPECT_EQ(dish.GetNamePath(), "TDish(1)");
  EXPECT_TRUE(dish.ShouldWrite(nullptr, nullptr));
  EXPECT_EQ(dish.GetCollection(), nullptr);
  dish.Detach();  // without a collection: nothing
  // The class reference makes items with their key.
  std::unique_ptr<TIdentItem> made(TDish::StaticClass()->CreateWithId(42, nullptr));
  EXPECT_EQ(made->GetId(), 42);
  EXPECT_EQ(made->ClassType(), TDish::StaticClass());
}

TEST(IdentItem, LinkedItemsDetachAndMoveWithSetId) {
  for (TDuplicatesMode mode : {dmAccept, dmIgnore}) {
    TSortCollection c;
    c.SetDuplicates(mode);
    c.SetItemClass(TLinked::StaticClass());
    std::vector<TLinked*> items;
    for (int32_t id : {1, 5, 9}) {
      auto* item = static_cast<TLinked*>(c.CreateItem(id, nullptr));
      item->home = &c;
      items.push_back(item);
    }
    // Changing key 1 to 7 must move the entry between 5 and 9. The items vector keeps the order of
    // creation, so items[0] is still the same object.
    items[0]->SetId(7);
    EXPECT_EQ(Ids(c), (std::vector<int32_t>{5, 7, 9}));
    EXPECT_EQ(items[0]->GetNamePath(), "TSortCollection[7]");
    delete items[1];  // leaves the collection
    EXPECT_EQ(Ids(c), (std::vector<int32_t>{7, 9}));
    items[2]->Detach();
    EXPECT_EQ(Ids(c), std::vector<int32_t>{7});
    // The item has already left the collection, so home is cleared to keep its destructor from
    // detaching it a second time.
    items[2]->home = nullptr;
    delete items[2];
  }
  // Under dmAccept with equal keys the item's own entry is the one removed.
  TSortCollection c;
  c.SetItemClass(TLinked::StaticClass());
  auto* first = static_cast<TLinked*>(c.CreateItem(4, nullptr));
  auto* second = static_cast<TLinked*>(c.CreateItem(4, nullptr));
  first->home = second->home = &c;
  ASSERT_EQ(c.GetItem(0), second);
  // A search for key 4 stops at index 0, which is second. Detach must go on to the entry that is
  // first itself, or the wrong item would leave.
  first->Detach();
  EXPECT_EQ(c.Count(), 1);
  EXPECT_EQ(c.GetItem(0), second);
  first->home = nullptr;
  delete first;
}

TEST(IdentItem, AnItemLeftOutBesideItsKeyIsDestroyedSafely) {
  for (TDuplicatesMode mode : {dmIgnore, dmRaise}) {
    TSortCollection c;
    c.SetDuplicates(mode);
    c.SetItemClass(TLinked::StaticClass());
    std::vector<TLinked*> items;
    for (int32_t id : {1, 5}) {
      items.push_back(static_cast<TLinked*>(c.CreateItem(id, nullptr)));
      items.back()->home = &c;
    }
    // The new key is taken; the item stays out of the collection but still names it.
    if (mode == dmRaise) {
      // The item is out of the collection by the time the insertion under its new key fails, which
      // is why only 5 remains below.
      EXPECT_THROW(items[0]->SetId(5), rtl::EListError);
    } else {
      items[0]->SetId(5);
    }
    ASSERT_EQ(Ids(c), std::vector<int32_t>{5});
    // This item has key 5 and still names the collection, but the entry with that key is items[1].
    // Its destructor must not remove that one.
    delete items[0];
    ASSERT_EQ(c.Count(), 1) << mode;
    EXPECT_EQ(c.GetItem(0), items[1]);
  }
}

TEST(IdentItem, DetachChecksTheEntryUnderStrictRules) {
  TSortCollection c;
  c.SetDuplicates(dmRaise);
  c.SetItemClass(TIntegerId::StaticClass());
  c.CreateItem(4, nullptr);
  TLinked impostor(4, nullptr);
  impostor.home = &c;
  try {
    // The impostor has the key of a stored item without being that item, so removing by key alone
    // would drop the wrong entry.
    impostor.Detach();
    FAIL();
  } catch (const classes::EAssertionFailed& e) {
    // Only the first 29 characters, up to and including the space after the comma, are compared;
    // the rest of the message is left open.
    EXPECT_EQ(e.Message().View().substr(0, 29), "Assertion failure (sortcoll, ");
  }
  // With home still set, the destructor would try to detach the impostor again.
  impostor.home = nullptr;
  EXPECT_EQ(c.Count(), 1);
}

TEST(ObjectsDiffer, NullsAndPlatformCollections) {
  EXPECT_FALSE(ObjectsDiffer(nullptr, nullptr));
  TNote a, b;
  EXPECT_TRUE(ObjectsDiffer(&a, nullptr));
  // Two separate objects with equal properties do not differ: identity is only a shortcut.
  EXPECT_FALSE(ObjectsDiffer(&a, &b));

  classes::TCollection x(classes::TCollectionItem::StaticClass()), y(classes::TCollectionItem::StaticClass());
  EXPECT_FALSE(CollectionsDiffer(&x, &y));
  x.Add();
  EXPECT_TRUE(CollectionsDiffer(&x, &y));
  y.Add();
  EXPECT_FALSE(CollectionsDiffer(&x, &y));
  classes::TCollection z(nullptr);
  EXPECT_TRUE(CollectionsDiffer(&x, &z));
}

class TStorage : public tAutoCreatePersistent {
  ORB_CLASS(TStorage, tAutoCreatePersistent)
 public:
  int32_t made = 1;
};

// What the object stream does with a class name it reads: find the class, then make an object of it.
TEST(Registry, ClassesAreMadeByName) {
  classes::RegisterClasses({TDishes::StaticClass(), TDish::StaticClass(), TStorage::StaticClass()});
  // The name is given in capitals on purpose: the lookup ignores case. The item class checked next
  // was set by the TDishes constructor, so Create must have run it.
  std::unique_ptr<TObject> collection(classes::FindClass("TDISHES")->Create());
  EXPECT_EQ(classes::As<TDishes>(collection.get())->ItemClass(), TDish::StaticClass());
  const TIdentItemClass* itemClass = classes::ClassAs<TIdentItem>(classes::FindClass("TDish"));
  ASSERT_NE(itemClass, nullptr);
  std::unique_ptr<TIdentItem> item(itemClass->CreateWithId(8, collection.get()));
  EXPECT_EQ(item->GetId(), 8);
  std::unique_ptr<TObject> storage(classes::GetClass("TStorage")->Create());
  EXPECT_EQ(classes::As<TStorage>(storage.get())->made, 1);
  // A class that does not descend from TIdentItem gives null here instead of a wrongly typed
  // reference.
  EXPECT_EQ(classes::ClassAs<TIdentItem>(classes::FindClass("TStorage")), nullptr);
  // The registry is shared by the whole process, so the classes are taken out again for the tests
  // that follow.
  classes::UnRegisterClasses({TDishes::StaticClass(), TDish::StaticClass(), TStorage::StaticClass()});
  EXPECT_THROW(classes::FindClass("TDish"), rtl::EClassNotFound);
}

}  // namespace sorttest
