// Process-wide objects that the C++ exit handlers never destroy, so that a library's unload hook, or a thread that
// outlives main, may still use them while the process exits, whatever the order in which other statics are
// destroyed. Neither frees memory by itself: an unload step empties or releases it, so that nothing is left behind
// when a library is unmapped.
//
// NeverDestroyed: lives from its construction to the end of the process. For objects that anything may reach at
// any time (locks, lists that destructors leave); whoever fills it empties it in an unload step.
// ReleasedAtUnload: made on first use and destroyed only by Release, which an unload step calls; the next use after
// that makes a new one. For state that only the library's own work uses. Declare it constinit.
#pragma once

#include <atomic>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/rtl/lock.h"

namespace rtl {

template <typename T>
class NeverDestroyed {
 public:
  template <typename... Args>
  explicit NeverDestroyed(Args&&... args) {
    ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
  }
  NeverDestroyed(const NeverDestroyed&) = delete;
  NeverDestroyed& operator=(const NeverDestroyed&) = delete;

  T& operator*() { return *std::launder(reinterpret_cast<T*>(storage_)); }
  T* operator->() { return &**this; }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

// The lock and the pointer are constant-initialised and trivially destructible: no exit handler is registered.
static_assert(std::is_trivially_destructible_v<Lock>);

template <typename T>
class ReleasedAtUnload {
 public:
  constexpr ReleasedAtUnload() = default;
  ReleasedAtUnload(const ReleasedAtUnload&) = delete;
  ReleasedAtUnload& operator=(const ReleasedAtUnload&) = delete;

  // The object, made (default-constructed) when there is none. Thread-safe.
  T& operator*() {
    if (T* made = object_.load(std::memory_order_acquire)) return *made;
    std::lock_guard<Lock> guard(lock_);
    T* made = object_.load(std::memory_order_relaxed);
    if (!made) {
      made = new T();
      object_.store(made, std::memory_order_release);
    }
    return *made;
  }
  T* operator->() { return &**this; }
  // The object if one was made, else null; makes none.
  T* Existing() const { return object_.load(std::memory_order_acquire); }

  // Destroys the object, if one was made. No other thread may be using it.
  void Release() {
    std::lock_guard<Lock> guard(lock_);
    delete object_.exchange(nullptr, std::memory_order_acq_rel);
  }

 private:
  Lock lock_;
  std::atomic<T*> object_{nullptr};
};

}  // namespace rtl
