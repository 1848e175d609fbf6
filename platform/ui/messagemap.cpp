#include "platform/ui/messagemap.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/rtl/neverdestroyed.h"

namespace ui {

namespace {
bool Before(const std::pair<uint32_t, MessageThunk>& e, uint32_t msg) { return e.first < msg; }

// The tables built so far, with the slots that publish them. Never destroyed by an exit handler; released by
// ReleaseMessageMaps, so that a library loaded and unloaded again and again leaks none of them.
struct BuiltMap {
  std::atomic<const MessageMap*>* slot;
  std::unique_ptr<const MessageMap> map;
};
constinit rtl::Lock gBuildLock;
constinit rtl::ReleasedAtUnload<std::vector<BuiltMap>> gBuiltMaps;
}  // namespace

namespace detail {

const MessageMap& BuildMessageMap(std::atomic<const MessageMap*>& slot, const MessageMap* inherited,
                                  DeclareFn declare) {
  std::lock_guard guard(gBuildLock);
  if (const MessageMap* built = slot.load(std::memory_order_acquire)) return *built;
  auto map = inherited ? std::make_unique<MessageMap>(*inherited) : std::make_unique<MessageMap>();
  if (declare) declare(*map);
  const MessageMap* built = map.get();
  gBuiltMaps->push_back({&slot, std::move(map)});
  slot.store(built, std::memory_order_release);
  return *built;
}

}  // namespace detail

void ReleaseMessageMaps() {
  std::lock_guard guard(gBuildLock);
  if (std::vector<BuiltMap>* built = gBuiltMaps.Existing()) {
    for (BuiltMap& b : *built) b.slot->store(nullptr, std::memory_order_release);
  }
  gBuiltMaps.Release();
}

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
