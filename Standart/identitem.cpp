#include "Standart/identitem.h"

#include "Standart/sortcoll.h"
#include "platform/classes/assertion.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"

namespace standart {

using classes::TypeKind;

int32_t TIdentItem::GetId() const { throw classes::EAbstractError(rtl::consts::kAbstractError); }

void TIdentItem::Assign(const TPersistent* source) {
  const auto* item = classes::As<TIdentItem>(source);
  if (!item) {
    TPersistent::Assign(source);
    return;
  }
  const classes::TClass* sourceClass = item->ClassType();
  const classes::TClass* ownClass = ClassType();
  const classes::TClass* common;
  if (ownClass->InheritsFrom(sourceClass)) {
    common = sourceClass;
  } else if (sourceClass->InheritsFrom(ownClass)) {
    common = ownClass;
  } else {
    TPersistent::Assign(source);
    return;
  }
  for (const PropInfo* p : common->Properties()) AssignProperty(item, p);
}

void TIdentItem::AssignProperty(const TIdentItem* source, const PropInfo* p) {
  if (!(p->HasSetter() || p->Kind() == TypeKind::Class) || !p->IsStored(source)) return;
  classes::CopyPropertyValue(p, source, this);
}

TSortCollection* TIdentItem::GetCollection() const { return nullptr; }

void TIdentItem::Detach() {
  TSortCollection* collection = GetCollection();
  if (!collection) return;
  int32_t index;
  if (!collection->Search(this, index)) return;
  if (collection->Duplicates() != dmAccept) {
    if (collection->TBCollection::GetItem(index) != this) classes::AssertionFailure("sortcoll", __LINE__);
  } else {
    const int32_t id = GetId();
    for (;; ++index) {
      TIdentItem* entry = collection->GetItem(index);
      if (!entry || entry->GetId() != id) return;  // the end, or another key: not there
      if (entry == this) break;
    }
  }
  collection->RemoveEntry(index);
}

bool TIdentItem::Differs(const TIdentItem* other) const { return ObjectsDiffer(this, other); }

bool TIdentItem::ShouldWrite(TSortCollection*, classes::TFiler*) const { return true; }

TPersistent* TIdentItem::GetOwner() const { return GetCollection(); }

AnsiString TIdentItem::GetNamePath() const {
  if (TSortCollection* collection = GetCollection()) {
    return rtl::Format("%s[%d]", {collection->GetNamePath(), GetId()});
  }
  return rtl::Format("%s(%d)", {ClassName(), GetId()});
}

void TIdentItem::DetachBeforeDestruction() {
  TSortCollection* collection = GetCollection();
  if (!collection || collection->Clearing()) return;
  try {
    Detach();
  } catch (...) {
    // A destructor cannot report. Detach fails when the item is not where its key says (an item left out under
    // dmIgnore or dmRaise, beside one with its key); the entry is still removed if it is anywhere, so that no
    // reference to the destroyed item stays behind.
    for (int32_t i = collection->Count() - 1; i >= 0; --i) {
      if (collection->TBCollection::GetItem(i) == this) {
        collection->RemoveEntry(i);
        break;
      }
    }
  }
}

void TIntegerId::SetId(int32_t value) {
  TSortCollection* collection = GetCollection();
  Detach();
  Id = value;
  if (collection) collection->InsertSorted(this);
}

}  // namespace standart
