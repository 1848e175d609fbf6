#include "Standart/sortcoll.h"
#include "platform/classes/collection.h"

namespace standart {

using classes::PropInfo;

namespace {

// One comparison in progress on this thread. The frames of the comparisons further up form a chain on the stack,
// so that objects that hold each other end the comparison instead of recursing forever (a pair met again counts
// as equal). A plain pointer: a thread-local with a destructor would keep the library from being unloaded.
struct DiffFrame {
  const TObject* a;
  const TObject* b;
  const DiffFrame* outer;
};
thread_local const DiffFrame* tInnermost = nullptr;

bool BeingCompared(const TObject* a, const TObject* b) {
  for (const DiffFrame* f = tInnermost; f; f = f->outer)
    if (f->a == a && f->b == b) return true;
  return false;
}

class FrameGuard {
 public:
  FrameGuard(const TObject* a, const TObject* b) : frame_{a, b, tInnermost} { tInnermost = &frame_; }
  ~FrameGuard() { tInnermost = frame_.outer; }
  FrameGuard(const FrameGuard&) = delete;
  FrameGuard& operator=(const FrameGuard&) = delete;

 private:
  DiffFrame frame_;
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
  if (BeingCompared(a, b)) return false;
  const FrameGuard guard(a, b);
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
