#include "platform/ui/messagemap.h"

#include <algorithm>

namespace ui {

namespace {
bool Before(const std::pair<uint32_t, MessageThunk>& e, uint32_t msg) { return e.first < msg; }
}  // namespace

MessageThunk MessageMap::Find(uint32_t msg) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), msg, Before);
  return it != entries_.end() && it->first == msg ? it->second : nullptr;
}

void MessageMap::Set(uint32_t msg, MessageThunk thunk) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), msg, Before);
  if (it != entries_.end() && it->first == msg) {
    it->second = thunk;
  } else {
    entries_.insert(it, {msg, thunk});
  }
}

}  // namespace ui
