// A process-wide object that lives from its construction to the end of the process: the C++ exit handlers never
// destroy it, so a library's unload hook, or a thread that outlives main, may still use it while the process exits,
// whatever the order in which other statics are destroyed. Memory it owns is not freed by itself: whoever fills it
// empties it in an unload step, so that nothing is left behind when a library is unmapped.
#pragma once

#include <new>
#include <utility>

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

}  // namespace rtl
