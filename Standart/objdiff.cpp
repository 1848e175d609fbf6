#include <utility>
#include <vector>

#include "Standart/sortcoll.h"
#include "platform/classes/collection.h"

namespace standart {

using classes::PropInfo;

namespace {

// The pairs being compared further up, so that objects that hold each other end the comparison instead of
// recursing forever (a pair met again counts as equal).
struct DiffScope {
  std::vector<std::pair<const TObject*, const TObject*>> active;
  bool Enter(const TObject* a, const TObject* b) {
    for (auto& p : active) {
      if (p.first == a && p.second == b) return false;
    }
    active.emplace_back(a, b);
    return true;
  }
};
thread_local DiffScope tScope;

struct ScopeGuard {
  bool entered;
  ~ScopeGuard() {
    if (entered) tScope.active.pop_back();
  }
};

bool ValuesDiffer(const TObject* a, const TObject* b) {
  if (a == b) return false;
  if (!a || !b) return true;
  if (a->ClassType() != b->ClassType()) return true;
  if (auto* sa = classes::As<TSortCollection>(a)) return sa->Differs(static_cast<const TSortCollection*>(b));
  if (auto* ca = classes::As<classes::TCollection>(a)) {
    return CollectionsDiffer(ca, static_cast<const classes::TCollection*>(b));
  }
  if (a->Is<TPersistent>()) return ObjectsDiffer(a, b);
  return false;
}

}  // namespace

bool ObjectsDiffer(const TObject* a, const TObject* b) {
  if (a == b) return false;
  if (!a || !b || a->ClassType() != b->ClassType()) return true;
  ScopeGuard guard{tScope.Enter(a, b)};
  if (!guard.entered) return false;
  for (const PropInfo* p : a->ClassType()->Properties()) {
    if (p->ValueKind() == classes::PropValueKind::Object) {
      if (ValuesDiffer(p->GetObject(a), p->GetObject(b))) return true;
    } else if (classes::PlainValuesDiffer(p, a, b)) {
      return true;
    }
  }
  return false;
}

bool CollectionsDiffer(const classes::TCollection* a, const classes::TCollection* b) {
  if (ObjectsDiffer(a, b)) return true;
  if (a == b) return false;
  if (a->ItemClass() != b->ItemClass() || a->Count() != b->Count()) return true;
  for (int i = 0; i < a->Count(); ++i) {
    if (ObjectsDiffer(a->Items(i), b->Items(i))) return true;
  }
  return false;
}

}  // namespace standart
