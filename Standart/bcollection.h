// TBCollection: a growable array of object references with its own growth rule, ordered insertion, heap sort,
// binary and linear search, all driven by one overridable comparison. The base owns nothing: FreeItem does
// nothing, and a subclass that owns its items overrides it. One thread at a time.
#pragma once

#include <cstdint>

#include "platform/classes/persistent.h"
#include "platform/rtl/resizableblock.h"

namespace standart {

using classes::TObject;
using classes::TPersistent;

class TBCollection : public TPersistent {
  ORB_CLASS(TBCollection, TPersistent)

 public:
  // The largest number of entries.
  static constexpr int32_t kMaxCapacity = 536870908;

  // Sets Delta by SetDelta, then Capacity by SetCapacity.
  explicit TBCollection(int32_t capacity = 0, int32_t delta = 1);
  // FreeAll, then releases the array. A subclass whose FreeItem disposes of items calls its own FreeAll in its
  // destructor (the base destructor reaches only the base FreeItem).
  ~TBCollection() override;

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return static_cast<int32_t>(block_.Bytes() / sizeof(TObject*)); }
  int32_t Delta() const { return delta_; }

  // The reference at the index, or null when the index is outside 0..Count-1.
  TObject* GetItem(int32_t index) const { return index >= 0 && index < count_ ? Items()[index] : nullptr; }
  // Replaces the reference when 0 <= index < Count; otherwise nothing.
  void SetItem(int32_t index, TObject* item);
  // SetCount(0): the items are not disposed of.
  void DeleteAll() { SetCount(0); }
  // n below 0 becomes 0, below Count becomes Count, above kMaxCapacity becomes kMaxCapacity; new entries are
  // cleared. EOutOfMemory when the array cannot grow.
  void SetCapacity(int32_t n);
  // Delta becomes n when n > 0, else 1.
  void SetDelta(int32_t n) { delta_ = n > 0 ? n : 1; }
  // n below 0 becomes 0; the capacity grows to n first when needed (n is cut to the capacity reached). Entries
  // that become part of the list again after a shrink are cleared, so no stale reference comes back. Growing
  // stores empty entries, so it raises whatever ValidateEntry raises for null.
  void SetCount(int32_t n);

  // Removes the reference at the index (nothing unless 0 <= index < Count); the item is not disposed of.
  virtual void DeleteAt(int32_t index);
  // Inserts before the index (nothing unless 0 <= index <= Count), growing by the collection's rule; at the
  // capacity limit the insertion is dropped.
  virtual void InsertAt(int32_t index, TObject* item);
  // FreeItem for every item from the last to the first, then Count 0. Each item leaves the list before it is
  // disposed of, so a failure leaves only items that are still alive.
  virtual void FreeAll();
  // Appends.
  virtual void Insert(TObject* item);
  virtual void FreeItem(TObject* item);
  // Negative, zero or positive: the order of the two references' addresses.
  virtual int32_t Compare(TObject* a, TObject* b);
  // Heap sort ascending by Compare; equal items keep no particular order.
  virtual void SortItems();
  // Binary search by Compare: the lower bound. When found, the first equal item's index; when not, where the key
  // would be inserted.
  virtual bool Search(TObject* key, int32_t& index);
  virtual bool FindItem(TObject* key, TObject*& item);
  // Search, then InsertAt at the index found; returns the index.
  virtual int32_t InsertSorted(TObject* item);
  // The first index whose item compares equal to the key; Count when none.
  virtual bool LinearSearch(TObject* key, int32_t& index);
  virtual bool LinearFind(TObject* key, TObject*& item);

 protected:
  // Checks an entry before it is stored (InsertAt, SetItem); the base takes any reference.
  virtual void ValidateEntry(TObject* item) const;

 private:
  void SiftDown(int32_t k, int32_t range);
  TObject** Items() const { return static_cast<TObject**>(block_.Data()); }
  rtl::TResizableBlock block_;  // the entries, Capacity() of them
  int32_t delta_ = 1;
  int32_t count_ = 0;
};

}  // namespace standart
