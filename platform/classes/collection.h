// TCollection and TCollectionItem: an ordered collection that owns items of one item class. An item made with a
// collection joins it and leaves it when destroyed; the collection destroys its items. Each item gets an ID unique
// within its collection. One thread at a time.
#pragma once

#include <vector>

#include "platform/classes/persistent.h"

namespace classes {

class TCollection;

class TCollectionItem : public TPersistent {
 public:
  using MetaClass = TClassOf<TCollectionItem, TCollection*>;
  ORB_CLASS(TCollectionItem, TPersistent)

 public:
  // Joins `collection` (appended) when it is not null.
  explicit TCollectionItem(TCollection* collection = nullptr);
  ~TCollectionItem() override;

  TCollection* Collection() const { return collection_; }
  // Leaves the current collection and joins the new one (appended).
  void SetCollection(TCollection* collection);
  int ID() const { return id_; }
  // Place in the collection; -1 without one.
  int Index() const;
  // Moves the item to another place (clamped into the collection).
  void SetIndex(int index);
  virtual AnsiString GetDisplayName() const;

  // The collection.
  TPersistent* GetOwner() const override;
  // The collection's name path followed by "[index]"; the class name without a collection.
  AnsiString GetNamePath() const override;

 protected:
  // Tells the collection that this item (allItems false) or every item changed.
  void Changed(bool allItems);

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

enum class TCollectionNotification : uint8_t { Added, Deleting, Extracting };

class TCollection : public TPersistent {
  ORB_CLASS(TCollection, TPersistent)

 public:
  explicit TCollection(const TCollectionItem::MetaClass* itemClass = TCollectionItem::StaticClass(),
                       TPersistent* owner = nullptr);
  ~TCollection() override;

  const TCollectionItem::MetaClass* ItemClass() const { return itemClass_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // EListError "List index out of bounds (%d)" for a bad index.
  TCollectionItem* Items(int index) const;
  // A new item of the item class, appended.
  TCollectionItem* Add();
  // A new item at the index (0..Count).
  TCollectionItem* Insert(int index);
  // Destroys the item at the index.
  void Delete(int index);
  // Destroys every item.
  void Clear();
  TCollectionItem* FindItemID(int id) const;

  // Changes between BeginUpdate and the last EndUpdate report one Update(nullptr) at the end.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // From another TCollection: clears this one, then adds one item per source item and assigns it from it.
  void Assign(const TPersistent* source) override;
  TPersistent* GetOwner() const override { return owner_; }
  // The owner's name path, a dot and the name of the owner's published property that holds this collection; the
  // class name when any of them is missing.
  AnsiString GetNamePath() const override;

 protected:
  // Called after a change when no update is in progress: the changed item, or null when all may have changed.
  virtual void Update(TCollectionItem* item);
  virtual void Notify(TCollectionItem* item, TCollectionNotification action);
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);

  const TCollectionItem::MetaClass* itemClass_;
  TPersistent* owner_;
  std::vector<TCollectionItem*> items_;
  int updateCount_ = 0;
  int nextId_ = 0;
};

}  // namespace classes
