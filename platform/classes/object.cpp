/*
 * Answers inheritance questions by walking parent links, makes objects through a class's stored
 * factory and raises the class layer's errors. ORB_CLASS needs a parent, so TObject's reference is
 * written out here with a null one, which ends each walk.
 */
#include "platform/classes/object.h"

#include "platform/classes/assertion.h"
#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/rtlconsts.h"

namespace classes {

// Starts at this class itself, so a class inherits from itself.
bool TClass::InheritsFrom(const TClass* other) const {
  for (const TClass* c = this; c; c = c->ClassParent()) {
    if (c == other) return true;
  }
  return false;
}

bool TClass::ClassNameIs(std::string_view name) const { return rtl::SameText(name_, name); }

TObject* TClass::Create() const {
  if (!createDefault_) RaiseAbstract();
  return createDefault_();
}

void TClass::RaiseAbstract() const { throw EAbstractError(rtl::consts::kAbstractError); }

void RaiseInvalidCast() { throw EInvalidCast(rtl::consts::kInvalidCast); }

void AssertionFailure(std::string_view unit, int line) {
  throw EAssertionFailed(rtl::Format(rtl::consts::kAssertError, {rtl::consts::kAssertionFailed, unit, line}));
}

const TClass* TObject::StaticClass() {
  static constinit const TClass kClass("TObject", nullptr, &detail::ConstructDefault<TObject>, nullptr);
  return &kClass;
}

}  // namespace classes
