/*
 * Keeps an ordered list of items that belong to a collection and reports changes to it. Membership
 * is changed through SetCollection on the item, which calls RemoveItem and InsertItem;
 * constructing an item with a collection adds it, and destroying it takes it out. Changes end in
 * Update, which is held back while updateCount_ is above zero, so that a batch between BeginUpdate
 * and EndUpdate reports once. Notify is called for the single steps even during a batch.
 */
#include "platform/classes/collection.h"

#include <algorithm>

#include "platform/classes/reflection.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"

namespace classes {

// --- TCollectionItem ---

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* collection) {
  // Without this test, setting the same collection again would move the item to the end and give
  // it a new id.
  if (collection == collection_) return;
  if (collection_) collection_->RemoveItem(this);
  if (collection) collection->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (!collection_) return -1;
  auto& items = collection_->items_;
  return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int index) {
  int current = Index();
  if (current < 0) return;
  auto& items = collection_->items_;
  // The clamped index is still valid after the erase: moving A to 2 in A, B, C leaves B, C, and
  // inserting at 2 appends.
  index = std::clamp(index, 0, static_cast<int>(items.size()) - 1);
  if (index == current) return;
  items.erase(items.begin() + current);
  items.insert(items.begin() + index, this);
  Changed(true);
}

AnsiString TCollectionItem::GetDisplayName() const { return AnsiString(ClassName()); }

TPersistent* TCollectionItem::GetOwner() const { return collection_; }

AnsiString TCollectionItem::GetNamePath() const {
  if (!collection_) return AnsiString(ClassName());
  return rtl::Format("%s[%d]", {collection_->GetNamePath(), Index()});
}

void TCollectionItem::Changed(bool allItems) {
  if (collection_ && collection_->updateCount_ == 0) collection_->Update(allItems ? nullptr : this);
}

// --- TCollection ---

TCollection::TCollection(const TCollectionItem::MetaClass* itemClass, TPersistent* owner)
    : itemClass_(itemClass), owner_(owner) {}

TCollection::~TCollection() {
  // Never lowered again, so the EndUpdate inside Clear cannot reach zero and no Update runs during
  // destruction.
  ++updateCount_;
  Clear();
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count()) throw rtl::EListError(rtl::Format(rtl::consts::kListIndexError, {index}));
  return items_[static_cast<size_t>(index)];
}

TCollectionItem* TCollection::Add() {
  if (!itemClass_) throw EAbstractError(rtl::consts::kAbstractError);
  // The item enters the list through its own constructor, which is why nothing is appended here.
  TCollectionItem* item = itemClass_->Create(this);
  Changed();
  return item;
}

TCollectionItem* TCollection::Insert(int index) {
  // Count() itself is allowed and means appending.
  if (index < 0 || index > Count()) throw rtl::EListError(rtl::Format(rtl::consts::kListIndexError, {index}));
  BeginUpdate();
  TCollectionItem* item;
  try {
    item = Add();
    item->SetIndex(index);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return item;
}

void TCollection::Delete(int index) {
  TCollectionItem* item = Items(index);
  // Must come before the delete, while the item is whole. The Extracting notice follows from the
  // base destructor, when the descendant's part is already gone.
  Notify(item, TCollectionNotification::Deleting);
  delete item;
}

void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  try {
    // Deleting an item removes it from items_ through its destructor, which is what ends the loop.
    while (!items_.empty()) {
      TCollectionItem* item = items_.back();
      Notify(item, TCollectionNotification::Deleting);
      delete item;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const {
  for (TCollectionItem* item : items_) {
    if (item->id_ == id) return item;
  }
  return nullptr;
}

void TCollection::EndUpdate() {
  // A surplus call is ignored, so the count never goes negative.
  if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TCollection::Assign(const TPersistent* source) {
  auto* other = As<TCollection>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Clearing first would destroy the very items to be copied.
  if (other == this) return;
  BeginUpdate();
  try {
    Clear();
    for (TCollectionItem* item : other->items_) Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

AnsiString TCollection::GetNamePath() const {
  AnsiString path(ClassName());
  TPersistent* owner = GetOwner();
  if (!owner) return path;
  AnsiString ownerPath = owner->GetNamePath();
  if (ownerPath.IsEmpty()) return path;
  // The collection finds its own name by looking for the owner's property that holds it.
  for (const PropInfo* p : owner->ClassType()->Properties()) {
    if (p->Kind() == TypeKind::Class && p->GetObject(owner) == this) return ownerPath + "." + p->Name();
  }
  return path;
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item) {
  items_.push_back(item);
  item->collection_ = this;
  // Ids only count up, so a removed item's id is not given out again, while indexes shift.
  item->id_ = nextId_++;
  Notify(item, TCollectionNotification::Added);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  Notify(item, TCollectionNotification::Extracting);
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it != items_.end()) items_.erase(it);
  item->collection_ = nullptr;
  Changed();
}

}  // namespace classes
