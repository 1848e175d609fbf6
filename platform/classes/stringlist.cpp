/*
 * Keeps texts and their object pointers together in one vector, so sorting, exchanging and
 * deleting move each pair as a unit. Additions reach InsertItem, in a sorted list at the index
 * that Find works out by binary search. Find is right only while the entries stand in the order of
 * CompareStrings, so a change of the case rule sorts again. Edits report through Changed, which
 * either calls OnChange or, during a hold, leaves a flag for the last EndUpdate.
 */
#include "platform/classes/stringlist.h"

#include <numeric>

#include "platform/classes/filer.h"

#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/rtlconsts.h"

namespace classes {

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) {
    throw rtl::EStringListError(rtl::Format(rtl::consts::kListIndexError, {index}));
  }
}

const AnsiString& TStringList::Get(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].text;
}

void TStringList::Put(int index, const AnsiString& text) {
  // A replaced text could break the order that Find depends on, so a sorted list refuses before
  // the index is even checked.
  if (sorted_) throw rtl::EStringListError(rtl::consts::kSortedListError);
  CheckIndex(index);
  items_[static_cast<size_t>(index)].text = text;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].object;
}

void TStringList::PutObject(int index, TObject* object) {
  CheckIndex(index);
  items_[static_cast<size_t>(index)].object = object;
  Changed();
}

int TStringList::AddObject(const AnsiString& text, TObject* object) {
  int index = Count();
  // Find sets index whether or not it finds the text, so a new text goes to its sorted place; an
  // unsorted list keeps index at Count() and appends.
  if (sorted_ && Find(text.View(), index)) {
    switch (duplicates_) {
      case dupIgnore:
        return index;
      case dupError:
        throw rtl::EStringListError(rtl::consts::kDuplicateString);
      // Under dupAccept, Find gave the first equal entry, so the new text goes in ahead of its
      // equals: "FIG" added to Apple, fig, pear lands at 1, before "fig".
      default:
        break;
    }
  }
  InsertItem(index, text, object);
  return index;
}

void TStringList::InsertObject(int index, const AnsiString& text, TObject* object) {
  if (sorted_) throw rtl::EStringListError(rtl::consts::kSortedListError);
  // Count() itself is allowed here, unlike in CheckIndex, and appends.
  if (index < 0 || index > Count()) {
    throw rtl::EStringListError(rtl::Format(rtl::consts::kListIndexError, {index}));
  }
  InsertItem(index, text, object);
}

void TStringList::InsertItem(int index, const AnsiString& text, TObject* object) {
  // Find answers an index within 0..Count() even for a subclass's comparison that is not a consistent order.
  if (index < 0) index = 0;
  if (index > Count()) index = Count();
  items_.insert(items_.begin() + index, Item{text, object});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  // An empty list returns early so that OnChange isn't called when nothing changed.
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
  Changed();
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
  if (caseSensitive_) {
    // compare may answer any magnitude, so the result is brought down to -1, 0 or 1. Bytes count
    // as unsigned: "\xC0" comes after "b".
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  return rtl::AnsiCompareText(a, b);
}

int TStringList::IndexOf(std::string_view text) const {
  if (sorted_) {
    int index;
    return Find(text, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i) {
    if (CompareStrings(items_[static_cast<size_t>(i)].text.View(), text) == 0) return i;
  }
  return -1;
}

int TStringList::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i) {
    if (items_[static_cast<size_t>(i)].object == object) return i;
  }
  return -1;
}

// Narrows low..high until they cross; low then stands at the first entry not less than the text.
// For "grape" in Apple, fig, pear the middles are 1 (less, low = 2) and 2 (greater, high = 1), so
// index is 2 and the answer false.
bool TStringList::Find(std::string_view text, int& index) const {
  bool found = false;
  int low = 0, high = Count() - 1;
  while (low <= high) {
    int middle = low + (high - low) / 2;
    int c = CompareStrings(items_[static_cast<size_t>(middle)].text.View(), text);
    if (c < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (c == 0) {
        found = true;
        // Without dupAccept one match is enough: high is already middle - 1, so setting low to
        // middle ends the loop with index on the match. With dupAccept the search goes on to the
        // left for the first equal entry.
        if (duplicates_ != dupAccept) low = middle;
      }
    }
  }
  index = low;
  return found;
}

namespace {
int CompareByList(TStringList* list, int a, int b) {
  return list->CompareStrings(list->Get(a).View(), list->Get(b).View());
}
}  // namespace

void TStringList::Sort() { CustomSort(&CompareByList); }

void TStringList::CustomSort(TStringListSortCompare compare) {
  if (Count() < 2) return;
  // Sorts a permutation with a merge sort, which stays in bounds whatever the comparison answers, then moves the
  // entries once.
  std::vector<int> order(static_cast<size_t>(Count()));
  std::iota(order.begin(), order.end(), 0);
  std::vector<int> scratch(order.size());
  // Each pass merges neighbouring runs of width entries into runs twice as long. Five entries take
  // widths 1, 2 and 4; in the first pass the run at 4 has no partner (mid and end are both 5) and
  // is copied as it is.
  for (size_t width = 1; width < order.size(); width *= 2) {
    for (size_t start = 0; start < order.size(); start += 2 * width) {
      size_t mid = std::min(start + width, order.size());
      size_t end = std::min(start + 2 * width, order.size());
      // The right-hand entry goes first only when it compares less, so equal entries keep their
      // earlier order. Assign needs this to keep the first of several equal texts.
      size_t i = start, j = mid, k = start;
      while (i < mid && j < end) scratch[k++] = compare(this, order[j], order[i]) < 0 ? order[j++] : order[i++];
      while (i < mid) scratch[k++] = order[i++];
      while (j < end) scratch[k++] = order[j++];
    }
    order.swap(scratch);
  }
  std::vector<Item> sortedItems;
  sortedItems.reserve(items_.size());
  // order holds each index exactly once, so no entry is moved from twice.
  for (int i : order) sortedItems.push_back(std::move(items_[static_cast<size_t>(i)]));
  items_ = std::move(sortedItems);
  Changed();
}

void TStringList::SetSorted(bool sorted) {
  if (sorted && !sorted_) Sort();
  sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == caseSensitive_) return;
  caseSensitive_ = caseSensitive;
  // Find needs the order of the comparison in force: by bytes "B" comes before "a", without regard
  // to case it comes after.
  if (sorted_) Sort();
}

void TStringList::Assign(const TPersistent* source) {
  if (auto* list = As<TStringList>(source)) {
    // Assigning a list to itself must stop here, because the move below would empty the source
    // before it is copied.
    if (list == this) return;
    BeginUpdate();
    // The old entries are kept aside so that a refused duplicate, or any other exception while
    // sorting and filtering, can put them back.
    std::vector<Item> previous = std::move(items_);
    items_ = list->items_;
    Changed();
    if (!sorted_) {
      EndUpdate();
      return;
    }
    try {
      Sort();
      if (duplicates_ != dupAccept) {
        // Added again one by one, in sorted order so that each lands at the end: the duplicates rule applies as
        // it does to Add, with the list's own Find.
        std::vector<Item> all = std::move(items_);
        items_.clear();
        items_.reserve(all.size());
        for (Item& item : all) {
          int index;
          if (Find(item.text.View(), index)) {
            if (duplicates_ == dupError) throw rtl::EStringListError(rtl::consts::kDuplicateString);
            // Texts pear, fig, PEAR sort to fig, pear, PEAR; under dupIgnore Find meets "pear"
            // when "PEAR" comes up, so the latter is dropped with its object.
            continue;
          }
          InsertItem(index, item.text, item.object);
        }
      }
    } catch (...) {
      items_ = std::move(previous);
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  // Any other source is left to the base class; for null this ends in EConvertError.
  TPersistent::Assign(source);
}

void TStringList::EndUpdate() {
  if (updateCount_ <= 0) return;
  if (--updateCount_ == 0 && changedWhileHeld_) {
    // Cleared before the call, or a handler that opens and closes a hold of its own without
    // changing anything would find the flag still set and be called again.
    changedWhileHeld_ = false;
    OnChange(this);
  }
}

void TStringList::Changed() {
  if (updateCount_ > 0) {
    changedWhileHeld_ = true;
    return;
  }
  OnChange(this);
}

void TStringList::DeclareProperties(TFiler* filer) {
  TPersistent::DeclareProperties(filer);
  filer->DeclareProperty(
      "Strings", [this](TReader& reader) { ReadStrings(reader); }, [this](TWriter& writer) { WriteStrings(writer); },
      Count() > 0);
}

void TStringList::ReadStrings(TReader& reader) {
  // One change for the whole list.
  BeginUpdate();
  try {
    // Texts then come in through Add, so a sorted list puts them in order and applies its
    // duplicates rule whatever order the stream has.
    Clear();
    reader.ReadListBegin();
    while (!reader.EndOfList()) Add(reader.ReadString());
    reader.ReadListEnd();
  } catch (...) {
    // The hold must be closed on failure too, or OnChange would stay silent from then on. The
    // texts read so far remain.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStringList::WriteStrings(TWriter& writer) {
  writer.WriteListBegin();
  for (const Item& item : items_) writer.WriteString(item.text.View());
  writer.WriteListEnd();
}

}  // namespace classes
