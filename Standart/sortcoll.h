// TSortCollection: the collection of keyed items (TIdentItem) in ascending key order. It owns its items, makes them
// from an item class with a key, finds them by binary search on the key, applies one of three rules to duplicate
// keys, and offers the hooks through which the object stream reader consults it while merging items into it.
// One thread at a time per collection; FindById may run on several collections at once.
//
// Load step: LoadSortColl creates the shared search key; UnloadSortColl destroys it.
#pragma once

#include <cstdint>

#include "Standart/bcollection.h"
#include "Standart/identitem.h"
#include "platform/classes/collection.h"

namespace standart {

// What InsertSorted does with a key already present: leave the new item out, insert it before the present ones,
// or raise EListError.
ORB_ENUM(TDuplicatesMode, dmIgnore, dmAccept, dmRaise)

// Actions that Accept is asked about.
inline constexpr uint8_t kAcceptRead = 0;
inline constexpr uint8_t kAcceptDelete = 1;

class TSortCollection : public TBCollection {
  ORB_CLASS(TSortCollection, TBCollection)

 public:
  // Capacity 128, Delta 384, dmAccept.
  TSortCollection();
  ~TSortCollection() override;

  // From another TSortCollection: its settings, then a new item per source item (same key, properties assigned,
  // equal keys in the source's order), the old items destroyed. From null: no item class and no items. Otherwise
  // the platform's Assign.
  void Assign(const TPersistent* source) override;
  // Sets Clearing while the items are destroyed (cleared again also when a destructor fails).
  void FreeAll() override;
  void Insert(TObject* item) override { InsertSorted(item); }
  // Destroys the item.
  void FreeItem(TObject* item) override;
  // By key (GetId as signed 32-bit): 1, -1 or 0. Both must be keyed items.
  int32_t Compare(TObject* a, TObject* b) override;
  // Not found (index 0) when the key is not a keyed item or the collection is being cleared.
  bool Search(TObject* key, int32_t& index) override;
  bool LinearSearch(TObject* key, int32_t& index) override;
  // Applies the duplicates rule; returns the index found.
  int32_t InsertSorted(TObject* item) override;

  virtual void SetItemClass(const TIdentItemClass* itemClass) { itemClass_ = itemClass; }
  // A new item of the item class, already in the collection; null without an item class. Ascending keys are
  // appended without a search. Under dmIgnore a key already present gives null (the new item is destroyed, so
  // nothing leaks); under dmRaise the new item is destroyed and EListError propagates.
  virtual TIdentItem* CreateItem(int32_t id, TObject* owner);
  // EListError "Item with key <id> already exists in collection." An override that returns instead leaves the new
  // item out, as dmIgnore does.
  virtual void DuplicateError(int32_t id);
  virtual AnsiString TranslateName(const AnsiString& name);
  // Reader hooks (the object stream reader calls them while it fills the collection).
  virtual void ItemRead(TIdentItem* item, bool isNew);
  virtual bool CanSkip();
  virtual void ItemError(TIdentItem* item, bool isNew, bool& reraise);
  // kAcceptRead before the reader fills the item, kAcceptDelete before DeleteById deletes it; false vetoes, and a
  // hook may hand back another item.
  virtual bool Accept(TIdentItem*& item, uint8_t action);
  virtual void EndLoad();
  // Removes and destroys every item with the key that Accept lets go.
  virtual void DeleteById(int32_t id);
  // The class name; used in the object stream's messages.
  virtual AnsiString GetCollectionName() const;
  // The item class and the duplicates rule of the source.
  virtual void AssignSettings(const TSortCollection* source);
  // True when the published properties, the counts or any item pair differ.
  virtual bool Differs(const TSortCollection* other) const;
  // Scanning from the last item down, the first index whose key equals the id; -1 when none.
  virtual int32_t IndexOfId(int32_t id) const;

  TIdentItem* GetItem(int32_t index) const { return static_cast<TIdentItem*>(TBCollection::GetItem(index)); }
  // Binary search for the key: the first item with it, or where it would go.
  bool FindById(int32_t id, int32_t& index);
  TIdentItem* ItemById(int32_t id);

  const TIdentItemClass* ItemClass() const { return itemClass_; }
  TDuplicatesMode Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicatesMode mode) { duplicates_ = mode; }
  bool Clearing() const { return clearing_; }
  bool Deleting() const { return deleting_; }
  // Set by the object stream reader for the time it fills the collection; EndLoad clears it.
  bool BeingRead = false;
  // Raised by the object stream writer while it writes the items.
  int32_t WriteCount = 0;

 protected:
  // Only keyed items are stored: anything else, null included, raises EInvalidCast.
  void ValidateEntry(TObject* item) const override;

 private:
  friend class TIdentItem;
  friend class TIntegerId;
  // Removes the entry at the index with Deleting set.
  void RemoveEntry(int32_t index);
  // Assign's copies of equal keys: moves the item behind the items of its key that are already present (CreateItem
  // puts it before them), so that the copy keeps the source's order.
  void KeepSourceOrder(TIdentItem* item);
  TIdentItem* MakeItem(const TIdentItemClass* cls, int32_t id, TObject* owner);

  const TIdentItemClass* itemClass_ = nullptr;
  bool clearing_ = false;
  TDuplicatesMode duplicates_ = dmAccept;
  bool deleting_ = false;
};

// True when two objects differ in their published properties (ordinals, texts, 64-bit integers, and objects held:
// sorted collections by Differs, collections by CollectionsDiffer, persistent objects recursively). Floats,
// methods and variants are not compared. Objects of different classes differ; null equals null only.
bool ObjectsDiffer(const TObject* a, const TObject* b);
// Two platform collections: ObjectsDiffer, the item classes, the counts, then the items pair by pair.
bool CollectionsDiffer(const classes::TCollection* a, const classes::TCollection* b);

void LoadSortColl();
void UnloadSortColl();

}  // namespace standart
