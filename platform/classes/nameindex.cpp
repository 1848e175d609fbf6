/*
 * Finds components by name, a-z case ignored, through a hash table with linear probing in which a
 * hash of 0 marks a free slot. Slots keep the hash and a pointer but not the name, which is read
 * from the component again by Find and Remove. A component must therefore be removed before its
 * name changes or it is destroyed.
 */
#include "platform/classes/nameindex.h"

#include <new>

#include "platform/classes/component.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/locale.h"

namespace classes {

uint64_t NameIndex::HashOf(std::string_view name) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a over the upper-cased name, then mixed so that the low bits vary
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    h = (h ^ u) * 1099511628211ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  // 0 is kept for free slots.
  return h ? h : 1;
}

TComponent* NameIndex::Find(std::string_view name) const {
  if (count_ == 0) return nullptr;
  const uint64_t hash = HashOf(name);
  const size_t mask = capacity_ - 1;
  // Ends at a free slot at the latest, since Add keeps the table at most half full.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.hash == 0) return nullptr;
    if (slot.hash == hash && rtl::SameText(slot.component->Name().View(), name)) return slot.component;
  }
}

void NameIndex::Grow() {
  // Capacities stay powers of two, which the masks rely on.
  const size_t capacity = capacity_ ? capacity_ * 2 : 8;
  std::unique_ptr<Slot[]> slots(new (std::nothrow) Slot[capacity]());
  if (!slots) throw rtl::EOutOfMemory();
  const size_t mask = capacity - 1;
  for (size_t k = 0; k < capacity_; ++k) {
    const Slot& slot = slots_[k];
    if (slot.hash == 0) continue;
    size_t i = slot.hash & mask;
    while (slots[i].hash != 0) i = (i + 1) & mask;
    slots[i] = slot;
  }
  slots_ = std::move(slots);
  capacity_ = capacity;
}

void NameIndex::Add(TComponent* component) {
  // With 8 slots the fifth name gives 10 > 8 and doubles the table. Equal names are not refused;
  // each takes a slot.
  if ((count_ + 1) * 2 > capacity_) Grow();  // at most half full: probes stay short
  const uint64_t hash = HashOf(component->Name().View());
  const size_t mask = capacity_ - 1;
  size_t i = hash & mask;
  while (slots_[i].hash != 0) i = (i + 1) & mask;
  slots_[i] = Slot{hash, component};
  ++count_;
}

size_t NameIndex::SlotOf(const TComponent* component, uint64_t hash) const {
  const size_t mask = capacity_ - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    // capacity_ stands for "not found".
    if (slots_[i].hash == 0) return capacity_;
    if (slots_[i].component == component) return i;
  }
}

void NameIndex::Remove(const TComponent* component) {
  if (count_ == 0) return;
  size_t i = SlotOf(component, HashOf(component->Name().View()));
  if (i == capacity_) return;
  // Later slots of the run that would no longer be found past the gap move back into it.
  const size_t mask = capacity_ - 1;
  for (size_t j = (i + 1) & mask; slots_[j].hash != 0; j = (j + 1) & mask) {
    const size_t home = slots_[j].hash & mask;
    // Tells whether the home slot lies after the gap, up to j, allowing for wraparound. With 8
    // slots, gap 7 and j 0, an entry with home 7 moves back, while one with home 0 stays.
    const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (!between) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i].hash = 0;
  --count_;
}

}  // namespace classes
