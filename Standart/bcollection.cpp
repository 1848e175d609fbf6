#include "Standart/bcollection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "platform/rtl/exception.h"

namespace standart {

TBCollection::TBCollection(int32_t capacity, int32_t delta) {
  SetDelta(delta);
  SetCapacity(capacity);
}

TBCollection::~TBCollection() {
  TBCollection::FreeAll();
  SetCapacity(0);
}

void TBCollection::SetItem(int32_t index, TObject* item) {
  if (index < 0 || index >= count_) return;
  ValidateEntry(item);
  Items()[index] = item;
}

void TBCollection::SetCapacity(int32_t n) {
  if (n < 0) n = 0;
  if (n < count_) n = count_;
  if (n > kMaxCapacity) n = kMaxCapacity;
  if (n == Capacity()) return;
  // Large arrays grow by remapping their pages: a fifth more at a time, copying would move every entry five times
  // over while a large collection fills.
  block_.Resize(static_cast<size_t>(n) * sizeof(TObject*), true);
}

void TBCollection::SetCount(int32_t n) {
  if (n < 0) n = 0;
  // Growing adds empty entries: refused by a collection that stores only real items.
  if (n > count_) ValidateEntry(nullptr);
  if (n > Capacity()) SetCapacity(n);
  if (n > Capacity()) n = Capacity();
  if (n > count_) std::memset(Items() + count_, 0, static_cast<size_t>(n - count_) * sizeof(TObject*));
  count_ = n;
}

void TBCollection::DeleteAt(int32_t index) {
  if (index < 0 || index >= count_) return;
  --count_;
  std::memmove(Items() + index, Items() + index + 1, static_cast<size_t>(count_ - index) * sizeof(TObject*));
  Items()[count_] = nullptr;
}

void TBCollection::InsertAt(int32_t index, TObject* item) {
  if (index < 0 || index > count_) return;
  ValidateEntry(item);
  if (const int64_t capacity = Capacity(); count_ == capacity) {
    // A fifth more once the step is small beside the capacity, else one step more; in 64 bits so that large
    // capacities cannot overflow before SetCapacity cuts them to the limit.
    const int64_t grown = int64_t{delta_} * 5 < capacity ? capacity * 6 / 5 : capacity + delta_;
    SetCapacity(static_cast<int32_t>(std::min<int64_t>(grown, kMaxCapacity)));
    if (count_ == Capacity()) return;
  }
  if (index < count_) {
    std::memmove(Items() + index + 1, Items() + index, static_cast<size_t>(count_ - index) * sizeof(TObject*));
  }
  Items()[index] = item;
  ++count_;
}

void TBCollection::FreeAll() {
  while (count_ > 0) {
    TObject* item = Items()[count_ - 1];
    Items()[--count_] = nullptr;
    FreeItem(item);
  }
}

void TBCollection::Insert(TObject* item) { InsertAt(count_, item); }

void TBCollection::FreeItem(TObject*) {}

int32_t TBCollection::Compare(TObject* a, TObject* b) {
  // On 64 bits the difference of two addresses does not fit 32 bits: only its sign is kept.
  std::less<TObject*> less;
  return less(a, b) ? -1 : less(b, a) ? 1 : 0;
}

// Position p is entry p - 1; sifts position k down over the first `range` positions.
void TBCollection::SiftDown(int32_t k, int32_t range) {
  for (;;) {
    int32_t child = 2 * k;
    if (child > range) return;
    if (child + 1 <= range && Compare(Items()[child - 1], Items()[child]) < 0) ++child;
    if (Compare(Items()[child - 1], Items()[k - 1]) < 0) return;
    std::swap(Items()[child - 1], Items()[k - 1]);
    k = child;
  }
}

void TBCollection::SortItems() {
  int32_t n = count_;
  if (n < 2) return;
  for (int32_t k = n / 2; k >= 1; --k) SiftDown(k, n);
  for (int32_t m = n - 1; m >= 1; --m) {
    std::swap(Items()[0], Items()[m]);
    SiftDown(1, m);
  }
}

bool TBCollection::Search(TObject* key, int32_t& index) {
  int32_t low = 0, high = count_;
  while (low < high) {
    int32_t middle = low + (high - low) / 2;
    if (Compare(Items()[middle], key) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  index = low;
  return low < count_ && Compare(Items()[low], key) == 0;
}

bool TBCollection::FindItem(TObject* key, TObject*& item) {
  int32_t index;
  bool found = Search(key, index);
  item = found ? Items()[index] : nullptr;
  return found;
}

int32_t TBCollection::InsertSorted(TObject* item) {
  int32_t index;
  Search(item, index);
  InsertAt(index, item);
  return index;
}

bool TBCollection::LinearSearch(TObject* key, int32_t& index) {
  for (index = 0; index < count_; ++index) {
    if (Compare(Items()[index], key) == 0) return true;
  }
  return false;
}

bool TBCollection::LinearFind(TObject* key, TObject*& item) {
  int32_t index;
  bool found = LinearSearch(key, index);
  item = found ? Items()[index] : nullptr;
  return found;
}

void TBCollection::ValidateEntry(TObject*) const {}

}  // namespace standart
