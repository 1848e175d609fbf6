// Reference-counted dynamic array of trivially copyable elements, with the boundary layout of texts: the variable
// points at element 0 (null when empty) and the header (reference count, element count) sits right before it.
// Copying shares the block; SetLength makes it unique first. Element writes are not copy-on-write: as with the
// platform's arrays, every sharer sees them. The array never looks inside its elements: whatever they point to is
// the owner's business.
#pragma once

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/rtl/ansistring.h"
#include "platform/rtl/exception.h"

namespace rtl {

namespace arrayraw {
// Sets the length of a raw array variable of elements of elementSize bytes: old elements kept up to the new
// length, new elements all-zero bytes, the block made unique; 0 releases the reference and empties the variable.
void SetLength(void*& array, size_t elementSize, size_t length);
void AddRef(void* array);
void Release(void*& array);
inline size_t Length(const void* array) { return array ? static_cast<size_t>(HeaderOf(array)->length) : 0; }
}  // namespace arrayraw

template <typename T>
class DynArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  DynArray() = default;
  DynArray(const DynArray& other) noexcept : data_(other.data_) { arrayraw::AddRef(data_); }
  DynArray(DynArray&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
  ~DynArray() { Release(); }
  DynArray& operator=(const DynArray& other) noexcept {
    if (data_ != other.data_) {
      arrayraw::AddRef(other.data_);
      Release();
      data_ = other.data_;
    }
    return *this;
  }
  DynArray& operator=(DynArray&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = other.data_;
      other.data_ = nullptr;
    }
    return *this;
  }

  size_t Length() const { return arrayraw::Length(data_); }
  // Index of the last element; -1 when empty.
  intptr_t High() const { return static_cast<intptr_t>(Length()) - 1; }
  void SetLength(size_t length) {
    void* p = data_;
    arrayraw::SetLength(p, sizeof(T), length);
    data_ = static_cast<T*>(p);
  }
  const T& operator[](size_t i) const { return data_[i]; }
  T& operator[](size_t i) { return data_[i]; }
  const T* Data() const { return data_; }
  T* Data() { return data_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + Length(); }

  // The raw variable, for handing to a C boundary that may resize it (the kernel's result arrays).
  T*& RawVariable() { return data_; }
  static DynArray Adopt(T* raw) {
    DynArray a;
    a.data_ = raw;
    return a;
  }
  T* Detach() {
    T* p = data_;
    data_ = nullptr;
    return p;
  }

 private:
  void Release() {
    void* p = data_;
    arrayraw::Release(p);
    data_ = nullptr;
  }
  T* data_ = nullptr;
};

}  // namespace rtl
