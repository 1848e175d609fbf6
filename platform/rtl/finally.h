// Finally: runs a callable when its scope ends, also when the scope ends by an exception. The one way this tree puts
// back the state a scope changed (levels, prefixes, masks, roots, marks).
#pragma once

#include <utility>

namespace rtl {

template <class F>
class [[nodiscard]] Finally {
 public:
  explicit Finally(F f) : f_(std::move(f)) {}
  ~Finally() { f_(); }
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;

 private:
  F f_;
};

}  // namespace rtl
