// Keyed items: TIdentItem, the base of every item with an integer key that a TSortCollection keeps, and
// TIntegerId, the keyed item that holds its key in a field. An item can be made from its class with a key
// (CreateWithId), copies the published properties of a like item (Assign), and tells the object stream whether it
// is to be written (ShouldWrite).
#pragma once

#include <cstdint>

#include "platform/classes/persistent.h"
#include "platform/classes/reflection.h"

namespace classes {
class TFiler;
}

namespace standart {

using classes::AnsiString;
using classes::PropInfo;
using classes::TClassOf;
using classes::TObject;
using classes::TPersistent;

class TIdentItem;
class TSortCollection;

// Class reference of the keyed items: CreateWithId(id, owner) makes an item of the referenced class.
class TIdentItemClass : public TClassOf<TIdentItem, int32_t, TObject*> {
 public:
  using TClassOf::TClassOf;
  TIdentItem* CreateWithId(int32_t id, TObject* owner) const { return Create(id, owner); }
};

class TIdentItem : public TPersistent {
 public:
  using MetaClass = TIdentItemClass;
  ORB_CLASS(TIdentItem, TPersistent)

 public:
  // The key and the owner (the object that holds the collection, or null) are ignored here.
  explicit TIdentItem(int32_t = 0, TObject* = nullptr) {}
  ~TIdentItem() override = default;

  // The item's key; EAbstractError "Abstract Error" in a class that does not provide one.
  virtual int32_t GetId() const;
  // Copies the published properties of a source of the same class line (see AssignProperty); other sources go to
  // the platform's Assign.
  void Assign(const TPersistent* source) override;
  // Copies one published property from the source when it can be written (or holds an object) and the source
  // stores it.
  virtual void AssignProperty(const TIdentItem* source, const PropInfo* property);
  // The sorted collection that holds the item: none here.
  virtual TSortCollection* GetCollection() const;
  // Removes the item from the collection that GetCollection names (the item is not destroyed).
  virtual void Detach();
  // True when the published properties differ (ObjectsDiffer).
  virtual bool Differs(const TIdentItem* other) const;
  // Asked by the object stream writer for every item: always true here.
  virtual bool ShouldWrite(TSortCollection* collection, classes::TFiler* writer) const;

  TPersistent* GetOwner() const override;
  // "<collection path>[<key>]" with a collection, "<class name>(<key>)" without.
  AnsiString GetNamePath() const override;

 protected:
  // For a subclass whose GetCollection names a collection: called from its destructor, detaches the item unless the
  // collection is being cleared. (A base destructor cannot reach the subclass's GetCollection.) Never raises: when
  // Detach fails, the item's entry is looked for by identity and removed.
  void DetachBeforeDestruction();
};

class TIntegerId : public TIdentItem {
  ORB_CLASS(TIntegerId, TIdentItem)

 public:
  // Stores the key; the owner is ignored.
  explicit TIntegerId(int32_t id = 0, TObject* owner = nullptr) : TIdentItem(id, owner), Id(id) {}

  int32_t GetId() const override { return Id; }
  // Leaves the collection, takes the new key and goes back into the collection at the new key's place.
  virtual void SetId(int32_t value);

  // The key; set directly only while the item is in no collection (or through SetId).
  int32_t Id;
};

}  // namespace standart
