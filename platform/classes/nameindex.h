// NameIndex: the components of one owner that have a name, found by it with letters a-z compared without regard to
// case. An open-addressing table of (hash, component) slots: finding, adding and taking out a name cost the same
// however many the owner holds, touching one slot and, on a matching hash, the name. An index that never held a
// name holds no memory; taking a component out never needs memory, nor adding one right after taking one out.
//
// The index reads each component's name through NameOf; a component's name must not change while it is in the
// index (take it out, rename, put it back).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace classes {

class TComponent;

class NameIndex {
 public:
  NameIndex() = default;
  NameIndex(const NameIndex&) = delete;
  NameIndex& operator=(const NameIndex&) = delete;

  // The component of that name, or null.
  TComponent* Find(std::string_view name) const;
  // Adds a component whose name no other component in the index has (the caller checked); EOutOfMemory leaves the
  // index as it was.
  void Add(TComponent* component);
  // Takes the component out; nothing when it is not in the index.
  void Remove(const TComponent* component);
  size_t Count() const { return count_; }

  // The upper-cased name's hash, never 0 (0 marks a free slot).
  static uint64_t HashOf(std::string_view name);

 private:
  struct Slot {
    uint64_t hash;  // 0: free
    TComponent* component;
  };
  size_t SlotOf(const TComponent* component, uint64_t hash) const;
  void Grow();

  std::unique_ptr<Slot[]> slots_;
  size_t capacity_ = 0;  // a power of two, or 0
  size_t count_ = 0;
};

}  // namespace classes
