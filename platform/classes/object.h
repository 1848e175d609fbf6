// TObject, the root of every class of the class layer, and class references (TClass): a constant object per
// class holding its name, its parent class and its virtual constructors, so that an object can be made from its
// class reference alone (the class registry and the object stream depend on that).
//
// A class joins the layer with ORB_CLASS as the first line of its body:
//
//   class TShape : public TPersistent {
//     ORB_CLASS(TShape, TPersistent)
//    public:
//     ...
//   };
//
// TShape::StaticClass() is then the class reference; obj->ClassType() answers the class of an object.
//
// Virtual constructors. Every class reference offers Create() with no arguments, which runs the class's default
// constructor. A family root may declare further constructor signatures by naming its class-reference type:
//
//   class TComponent : public TPersistent {
//    public:
//     using MetaClass = TClassOf<TComponent, TComponent*>;   // before ORB_CLASS
//     ORB_CLASS(TComponent, TPersistent)
//     explicit TComponent(TComponent* owner);
//   };
//
// TComponent::StaticClass()->Create(owner) then runs `new T(owner)` for the most derived class T of the reference.
// A class whose C++ type is abstract, or lacks the constructor, gets no factory for that signature, and creating it
// through its reference raises EAbstractError "Abstract Error".
//
// Class references are immutable constants initialised at compile time; they are safe to read from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/rtl/ansistring.h"
#include "platform/rtl/exception.h"

namespace classes {

using rtl::AnsiString;
using Exception = rtl::Exception;

// Creating an abstract class, or calling an operation its class leaves abstract.
RTL_DECLARE_EXCEPTION(EAbstractError, Exception);
// A checked cast to a class the object does not belong to.
RTL_DECLARE_EXCEPTION(EInvalidCast, Exception);

class TObject;
class TClass;
class PropertyList;
template <class T>
class Publisher;
class PublishContext;

// A class reference. Compare references by address; there is exactly one per class.
class TClass {
 public:
  using ParentFn = const TClass* (*)();
  using DefaultFactory = TObject* (*)();
  using PublishFn = void (*)(PublishContext& context);

  std::string_view ClassName() const { return name_; }
  // The parent class; null for TObject.
  const TClass* ClassParent() const { return parent_ ? parent_() : nullptr; }
  // True when this class is `other` or derives from it. False for a null `other`.
  bool InheritsFrom(const TClass* other) const;
  // Case-insensitive (a to z) comparison with the class name.
  bool ClassNameIs(std::string_view name) const;

  // Runs the class's default constructor. EAbstractError when the class has none (abstract or no such constructor).
  TObject* Create() const;
  bool CanCreate() const { return createDefault_ != nullptr; }

  // The published properties and methods, inherited ones first (reflection.h).
  const PropertyList& Properties() const;

  // Internal: built by ORB_CLASS only.
  constexpr TClass(std::string_view name, ParentFn parent, DefaultFactory createDefault, PublishFn publish)
      : name_(name), parent_(parent), createDefault_(createDefault), publish_(publish) {}
  TClass(const TClass&) = delete;
  TClass& operator=(const TClass&) = delete;

 protected:
  [[noreturn]] void RaiseAbstract() const;

 private:
  friend class PropertyList;
  friend void ReleasePropertyLists();
  std::string_view name_;
  ParentFn parent_;
  DefaultFactory createDefault_;
  PublishFn publish_;  // the class's own property declarations, or null
  const PropertyList& BuildProperties() const;
  // Built on first use; lives until ReleasePropertyLists (reflection.h).
  mutable std::atomic<const PropertyList*> properties_{nullptr};
};

// Class reference of a family whose root declares a constructor signature (Args...). Create(args) constructs the
// most derived class of the reference with those arguments.
template <class Family, class... Args>
class TClassOf : public TClass {
 public:
  using Factory = Family* (*)(Args...);
  using TClass::Create;

  Family* Create(Args... args) const {
    if (!factory_) RaiseAbstract();
    return factory_(args...);
  }
  bool CanCreateWith() const { return factory_ != nullptr; }

  // The factory of class T for this signature: `new T(args...)`, or null when T cannot be made so.
  template <class T>
  static constexpr Factory FactoryFor() {
    if constexpr (!std::is_abstract_v<T> && std::is_constructible_v<T, Args...>) {
      return &Construct<T>;
    } else {
      return nullptr;
    }
  }

  constexpr TClassOf(std::string_view name, ParentFn parent, DefaultFactory createDefault, PublishFn publish,
                     Factory factory)
      : TClass(name, parent, createDefault, publish), factory_(factory) {}

 private:
  Factory factory_;

  template <class T>
  static Family* Construct(Args... args) {
    return new T(args...);
  }
};

// Root of the class layer. Objects are identities: not copyable. Destruction is virtual.
class TObject {
 public:
  using MetaClass = TClass;
  using Inherited = void;

  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  static const TClass* StaticClass();
  virtual const TClass* ClassType() const { return StaticClass(); }
  std::string_view ClassName() const { return ClassType()->ClassName(); }
  bool InheritsFrom(const TClass* cls) const { return ClassType()->InheritsFrom(cls); }
  bool ClassNameIs(std::string_view name) const { return ClassType()->ClassNameIs(name); }

  // True when the object belongs to T or a class derived from it.
  template <class T>
  bool Is() const {
    return InheritsFrom(T::StaticClass());
  }

  // Own property declarations: none.
  static void Publish(Publisher<TObject>&) {}
};

// `obj` as a T, or null when it is null or of another class.
template <class T>
T* As(TObject* obj) {
  return obj && obj->Is<T>() ? static_cast<T*>(obj) : nullptr;
}
template <class T>
const T* As(const TObject* obj) {
  return obj && obj->Is<T>() ? static_cast<const T*>(obj) : nullptr;
}
[[noreturn]] void RaiseInvalidCast();
// `obj` as a T; EInvalidCast "Invalid class typecast" when it is of another class. Null stays null.
template <class T>
T* CheckedCast(TObject* obj) {
  if (obj && !obj->Is<T>()) RaiseInvalidCast();
  return static_cast<T*>(obj);
}

// `cls` as a class reference of T's family (to reach its constructors), or null when it does not derive from T.
template <class T>
const typename T::MetaClass* ClassAs(const TClass* cls) {
  return cls && cls->InheritsFrom(T::StaticClass()) ? static_cast<const typename T::MetaClass*>(cls) : nullptr;
}

namespace detail {

template <class T>
TObject* ConstructDefault() {
  return new T();
}

template <class T>
constexpr TClass::DefaultFactory DefaultFactoryFor() {
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    return &ConstructDefault<T>;
  } else {
    return nullptr;
  }
}

// Runs Self::Publish with a publisher for Self (defined with the reflection layer, reflection.h).
template <class Self>
void PublishAdapter(PublishContext& context);

// The adapter of the class's own Publish(Publisher<Self>&), or null when the class only inherits one.
template <class Self>
constexpr TClass::PublishFn PublishFor() {
  if constexpr (std::is_same_v<decltype(&Self::Publish), void (*)(Publisher<Self>&)>) {
    return &PublishAdapter<Self>;
  } else {
    return nullptr;
  }
}

template <class Self, class Meta>
constexpr Meta MakeClass(std::string_view name, TClass::ParentFn parent) {
  if constexpr (std::is_same_v<Meta, TClass>) {
    return Meta(name, parent, DefaultFactoryFor<Self>(), PublishFor<Self>());
  } else {
    return Meta(name, parent, DefaultFactoryFor<Self>(), PublishFor<Self>(), Meta::template FactoryFor<Self>());
  }
}

}  // namespace detail

}  // namespace classes

// First line of the body of every class of the layer. Declares the class reference StaticClass(), ClassType()
// and the alias Inherited for the parent.
#define ORB_CLASS(Self, Parent)                                                              \
 public:                                                                                     \
  using Inherited = Parent;                                                                  \
  static const MetaClass* StaticClass() {                                                    \
    static_assert(std::is_base_of_v<Parent, Self>, #Self " must derive from " #Parent);      \
    static constinit const MetaClass kClass = ::classes::detail::MakeClass<Self, MetaClass>( \
        #Self, []() -> const ::classes::TClass* { return Parent::StaticClass(); });          \
    return &kClass;                                                                          \
  }                                                                                          \
  const ::classes::TClass* ClassType() const override { return StaticClass(); }              \
                                                                                             \
 private:
