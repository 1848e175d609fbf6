/*
 * Stores keyed items in ascending key order and destroys them when they are deleted or cleared.
 * New items go through MakeItem, which appends a key above the last one and hands other keys to
 * InsertSorted, where the duplicates rule is applied at the index Search found. Lookups by id wrap
 * the number in a probe item and run the same Search, so they share Compare with insertion. Assign
 * rebuilds the contents from another collection: settings first, then one new item at a time. The
 * clearing_ flag turns Search off while items are being destroyed.
 */
#include "Standart/sortcoll.h"

#include <atomic>
#include <memory>

#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"

namespace standart {

namespace {
// The shared search key of FindById, and the flag that one search at a time claims it with.
TIntegerId* gProbeKey = nullptr;
// Claimed with acquire and given back with release, so one search is finished with the shared key
// before the next one writes its Id.
std::atomic<bool> gProbeInUse{false};
}  // namespace

void LoadSortColl() {
  if (!gProbeKey) gProbeKey = new TIntegerId(0, nullptr);
}

void UnloadSortColl() {
  delete gProbeKey;
  // With null here FindById falls back to a key on the stack, and a later LoadSortColl creates a
  // new one.
  gProbeKey = nullptr;
}

TSortCollection::TSortCollection() : TBCollection(128, 384) {}

// Clearing happens here because in a base destructor virtual calls would no longer reach the
// overrides of this class.
TSortCollection::~TSortCollection() { TSortCollection::FreeAll(); }

void TSortCollection::ValidateEntry(TObject* item) const {
  if (!classes::As<TIdentItem>(item)) classes::RaiseInvalidCast();
}

void TSortCollection::FreeAll() {
  // While this is set, a lookup made from an item's destructor gets "not found" instead of an
  // entry that is going away.
  clearing_ = true;
  try {
    TBCollection::FreeAll();
  } catch (...) {
    clearing_ = false;
    throw;
  }
  clearing_ = false;
}

void TSortCollection::FreeItem(TObject* item) { delete item; }

int32_t TSortCollection::Compare(TObject* a, TObject* b) {
  int32_t ka = static_cast<TIdentItem*>(a)->GetId();
  int32_t kb = static_cast<TIdentItem*>(b)->GetId();
  // Comparing instead of subtracting keeps extreme keys right: -2147483648 minus 1 would overflow.
  return ka > kb ? 1 : ka < kb ? -1 : 0;
}

bool TSortCollection::Search(TObject* key, int32_t& index) {
  if (clearing_ || !classes::As<TIdentItem>(key)) {
    index = 0;
    return false;
  }
  return TBCollection::Search(key, index);
}

bool TSortCollection::LinearSearch(TObject* key, int32_t& index) {
  if (!classes::As<TIdentItem>(key)) {
    index = Count();
    return false;
  }
  return TBCollection::LinearSearch(key, index);
}

int32_t TSortCollection::InsertSorted(TObject* item) {
  ValidateEntry(item);
  int32_t index;
  // On a hit the index is that of the first equal item, so under dmAccept a second 5 put into 3, 5
  // lands at index 1, before the older 5.
  if (Search(item, index)) {
    switch (duplicates_) {
      case dmIgnore:
        return index;
      case dmRaise:
        DuplicateError(static_cast<TIdentItem*>(item)->GetId());
        return index;
      default:
        break;
    }
  }
  InsertAt(index, item);
  return index;
}

TIdentItem* TSortCollection::MakeItem(const TIdentItemClass* cls, int32_t id, TObject* owner) {
  // The unique_ptr owns the item until the collection is seen to hold it, so an exception from the
  // insertion destroys it.
  std::unique_ptr<TIdentItem> item(cls->CreateWithId(id, owner));
  TIdentItem* last = GetItem(Count() - 1);
  // Strictly less: an id equal to the last key must go through InsertSorted, or the duplicates
  // rule would be bypassed.
  if (!last || last->GetId() < item->GetId()) {
    InsertAt(Count(), item.get());
    // At the capacity limit the insertion is dropped: the item is not kept.
    return GetItem(Count() - 1) == item.get() ? item.release() : nullptr;
  }
  int32_t index = InsertSorted(item.get());
  return GetItem(index) == item.get() ? item.release() : nullptr;
}

TIdentItem* TSortCollection::CreateItem(int32_t id, TObject* owner) {
  if (!itemClass_) return nullptr;
  return MakeItem(itemClass_, id, owner);
}

void TSortCollection::DuplicateError(int32_t id) {
  throw rtl::EListError(AnsiString("Item with key ") + rtl::IntToStr(id) + " already exists in collection.");
}

AnsiString TSortCollection::TranslateName(const AnsiString& name) { return name; }
void TSortCollection::ItemRead(TIdentItem*, bool) {}
bool TSortCollection::CanSkip() { return false; }
void TSortCollection::ItemError(TIdentItem*, bool, bool&) {}
bool TSortCollection::Accept(TIdentItem*&, uint8_t) { return true; }
void TSortCollection::EndLoad() { BeingRead = false; }

void TSortCollection::RemoveEntry(int32_t index) {
  deleting_ = true;
  DeleteAt(index);
  deleting_ = false;
}

void TSortCollection::DeleteById(int32_t id) {
  for (;;) {
    int32_t index;
    if (!FindById(id, index)) return;
    // Each round takes the first item left with the key. A refusal by Accept ends the whole call,
    // so the items behind it stay too.
    TIdentItem* item = GetItem(index);
    if (!Accept(item, kAcceptDelete) || !item) return;
    if (!Search(item, index)) return;
    // The entry to remove is the item itself (the hook may have handed back another one with the key).
    const int32_t key = item->GetId();
    while (GetItem(index) != item) {
      TIdentItem* entry = GetItem(index);
      if (!entry || entry->GetId() != key) return;
      ++index;
    }
    // The entry goes before the item is destroyed, so the collection never holds a pointer to a
    // deleted item here.
    RemoveEntry(index);
    FreeItem(item);
  }
}

AnsiString TSortCollection::GetCollectionName() const { return AnsiString(ClassName()); }

void TSortCollection::AssignSettings(const TSortCollection* source) {
  SetItemClass(source->itemClass_);
  duplicates_ = source->duplicates_;
}

void TSortCollection::Assign(const TPersistent* source) {
  if (!source) {
    SetItemClass(nullptr);
    FreeAll();
    return;
  }
  const auto* other = classes::As<TSortCollection>(source);
  if (!other) {
    TBCollection::Assign(source);
    return;
  }
  // Without this test FreeAll would destroy the very items that are about to be copied.
  if (other == this) return;
  AssignSettings(other);
  FreeAll();
  for (int32_t i = 0; i < other->Count(); ++i) {
    TIdentItem* from = other->GetItem(i);
    TIdentItem* to;
    if (itemClass_) {
      to = CreateItem(from->GetId(), nullptr);
    } else {
      // Without an item class the source's items still tell their own classes.
      to = MakeItem(classes::ClassAs<TIdentItem>(from->ClassType()), from->GetId(), nullptr);
    }
    if (to) {
      KeepSourceOrder(to);
      to->Assign(from);
    }
  }
}

void TSortCollection::KeepSourceOrder(TIdentItem* item) {
  // Keys arrive in ascending order, so the item is last unless items with its key were there before it.
  if (Count() == 0 || GetItem(Count() - 1) == item) return;
  int32_t at;
  // Example: a and b with key 4 are present and c arrives, giving c, a, b. The scan finds c at 0,
  // the rotation moves a and b forward, and c is written last: a, b, c.
  if (!Search(item, at)) return;
  const int32_t key = item->GetId();
  while (at < Count() && GetItem(at) != item) {
    if (GetItem(at)->GetId() != key) return;
    ++at;
  }
  // Rotate the item behind the rest of its run of equal keys.
  for (; at + 1 < Count() && GetItem(at + 1)->GetId() == key; ++at) SetItem(at, GetItem(at + 1));
  SetItem(at, item);
}

bool TSortCollection::Differs(const TSortCollection* other) const {
  // ObjectsDiffer comes first because it also answers for a null or differently classed other,
  // which is dereferenced right after.
  if (ObjectsDiffer(this, other) || Count() != other->Count()) return true;
  for (int32_t i = 0; i < Count(); ++i) {
    if (GetItem(i)->Differs(other->GetItem(i))) return true;
  }
  return false;
}

int32_t TSortCollection::IndexOfId(int32_t id) const {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (GetItem(i)->GetId() == id) return i;
  }
  return -1;
}

bool TSortCollection::FindById(int32_t id, int32_t& index) {
  // If another search holds the key, exchange returns true and this one goes on with its own key
  // below, without waiting.
  if (gProbeKey && !gProbeInUse.exchange(true, std::memory_order_acquire)) {
    gProbeKey->Id = id;
    bool found;
    try {
      found = Search(gProbeKey, index);
    } catch (...) {
      // Left set, the flag would send all later searches to the temporary key.
      gProbeInUse.store(false, std::memory_order_release);
      throw;
    }
    gProbeInUse.store(false, std::memory_order_release);
    return found;
  }
  TIntegerId key(id, nullptr);
  return Search(&key, index);
}

TIdentItem* TSortCollection::ItemById(int32_t id) {
  int32_t index;
  return FindById(id, index) ? GetItem(index) : nullptr;
}

}  // namespace standart
