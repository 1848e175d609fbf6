#include "platform/classes/component.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/neverdestroyed.h"
#include "platform/rtl/rtlconsts.h"

namespace classes {

namespace {

// Marks that Construct hands to the next TComponent constructor on this thread.
thread_local bool tHasConstructionMarks = false;
thread_local TComponentState tConstructionMarks;

void RenameGlobal(AnsiString& name, const AnsiString& newName);

// Erases the one entry `value` of `list`, looking from the end (lists mostly shrink from where they grew).
void EraseOne(std::vector<TComponent*>& list, const TComponent* value) {
  auto it = std::find(list.rbegin(), list.rend(), value);
  if (it != list.rend()) list.erase(std::next(it).base());
}

}  // namespace

TComponent::TComponent(TComponent* owner) {
  if (tHasConstructionMarks) {
    state_ = tConstructionMarks;
    tHasConstructionMarks = false;
  }
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // Tell the components that asked; each forgets this one.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    EraseOne(other->freeNotifies_, this);
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
  if (global_) RemoveGlobalComponent(this);
}

TComponent* TComponent::Construct(const MetaClass* cls, TComponent* owner, TComponentState marks) {
  if (!cls) throw EAbstractError(rtl::consts::kAbstractError);
  struct Scope {
    explicit Scope(TComponentState m) {
      tConstructionMarks = TComponentState(m.bits & ~kOwnMarks.bits);
      tHasConstructionMarks = true;
    }
    ~Scope() { tHasConstructionMarks = false; }
  } scope(marks);
  return cls->Create(owner);
}

void TComponent::Publish(Publisher<TComponent>& p) {
  p.Property("Name", &TComponent::Name, &TComponent::SetName).Stored(false);
  p.Property("Tag", &TComponent::tag_).Default(0);  // a plain member: the object stream moves it in place
}

bool IsValidIdent(std::string_view name) {
  if (name.empty()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(name[0])) return false;
  return std::all_of(name.begin() + 1, name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

void TComponent::ValidateRename(TComponent* component, std::string_view currentName, std::string_view newName) const {
  if (component && !rtl::SameText(currentName, newName) && component->owner_ == this && FindComponent(newName)) {
    throw rtl::EComponentError(rtl::Format(rtl::consts::kDuplicateName, {newName}));
  }
}

void TComponent::SetName(const AnsiString& name) {
  if (name_ == name) return;
  if (!name.IsEmpty() && !IsValidIdent(name.View())) {
    throw rtl::EComponentError(rtl::Format(rtl::consts::kInvalidName, {name}));
  }
  if (owner_) owner_->ValidateRename(this, name_.View(), name.View());
  SetReference(false);
  // Out of the owner's index under the old name, back in under the new one; after a failure back under the old.
  const bool indexed = owner_ && !name_.IsEmpty();
  if (indexed) owner_->names_.Remove(this);
  const AnsiString old = name_;
  try {
    if (global_) {
      RenameGlobal(name_, name);
    } else {
      name_ = name;
    }
    if (owner_ && !name_.IsEmpty()) owner_->names_.Add(this);
  } catch (...) {
    // The global rename failed (the name is unchanged), or filing an unnamed component under its new name did.
    if (name_ != old) {
      try {
        if (global_) {
          RenameGlobal(name_, old);
        } else {
          name_ = old;
        }
      } catch (...) {
        // No memory and no lock: it keeps a name it is not filed under.
      }
    }
    if (indexed) owner_->names_.Add(this);  // right after taking it out: needs no memory
    SetReference(true);
    throw;
  }
  SetReference(true);
}

void TComponent::SetReference(bool enable) {
  if (!owner_ || name_.IsEmpty()) return;
  const FieldInfo* field = owner_->ClassType()->Properties().FindField(name_.View());
  if (!field) return;
  if (enable) {
    if (InheritsFrom(field->FieldClass())) field->Set(owner_, this);
  } else if (field->Get(owner_) == this) {
    field->Set(owner_, nullptr);
  }
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) {
    throw rtl::EListError(rtl::Format(rtl::consts::kListIndexError, {index}));
  }
  return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  auto& list = owner_->components_;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  return name.empty() ? nullptr : names_.Find(name);
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component || component->owner_ == this) return;
  for (const TComponent* o = this; o; o = o->owner_) {
    if (o == component) throw rtl::EComponentError("A component cannot own itself or one of its owners");
  }
  if (!component->name_.IsEmpty() && FindComponent(component->name_.View())) {
    throw rtl::EComponentError(rtl::Format(rtl::consts::kDuplicateName, {component->name_}));
  }
  if (component->owner_) component->owner_->RemoveComponent(component);
  Insert(component);
  SendNotification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->owner_ != this) return;
  SendNotification(component, opRemove);
  Remove(component);
}

void TComponent::Insert(TComponent* component) {
  if (!component->name_.IsEmpty()) names_.Add(component);
  try {
    components_.push_back(component);
    if (component->hearsSiblings_) listeners_.push_back(component);
  } catch (...) {
    if (components_.back() == component) components_.pop_back();
    names_.Remove(component);
    throw;
  }
  component->owner_ = this;
  component->SetReference(true);
}

void TComponent::Remove(TComponent* component) {
  component->SetReference(false);
  if (!component->name_.IsEmpty()) names_.Remove(component);
  // Components mostly leave from the end (DestroyComponents).
  EraseOne(components_, component);
  if (component->hearsSiblings_) EraseOne(listeners_, component);
  component->owner_ = nullptr;
}

void TComponent::HearSiblings() {
  if (hearsSiblings_) return;
  if (owner_) owner_->listeners_.push_back(this);
  hearsSiblings_ = true;
}

void TComponent::SendNotification(TComponent* component, TOperation operation) {
  Notification(component, operation);
  // By index from the last: a handler may take components out of the list (or destroy them), so no copy of it
  // may be walked. One that leaves before its turn is not told; one may be told twice when others leave.
  for (size_t i = listeners_.size(); i-- > 0;) {
    if (i >= listeners_.size()) continue;
    TComponent* c = listeners_[i];
    if (c != component) c->Notification(component, operation);
  }
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* c = components_.back();
    if (c->state_.Contains(csFreeNotification)) {
      RemoveComponent(c);
    } else {
      Remove(c);
    }
    delete c;  // tells the components that asked about it
  }
}

void TComponent::Destroying() {
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::RaiseOwnMark() {
  throw rtl::EInvalidOperation("This component state is kept by the component itself");
}

void TComponent::SetDesigning(bool designing, bool withOwned) {
  SetStateMark(csDesigning, designing);
  if (withOwned) {
    for (TComponent* c : components_) c->SetDesigning(designing, true);
  }
}

void TComponent::Loaded() { state_.Exclude(csLoading); }

namespace {
// Whether `a` and `b` are in each other's free-notification lists: each is in the other's or in neither, so the
// shorter list tells (a component that many refer to has a long one).
bool Linked(const std::vector<TComponent*>& listOfA, const TComponent* a, const std::vector<TComponent*>& listOfB,
            const TComponent* b) {
  if (listOfA.size() <= listOfB.size()) return std::find(listOfA.rbegin(), listOfA.rend(), b) != listOfA.rend();
  return std::find(listOfB.rbegin(), listOfB.rend(), a) != listOfB.rend();
}
}  // namespace

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (Linked(freeNotifies_, this, component->freeNotifies_, component)) return;
  freeNotifies_.push_back(component);
  try {
    component->freeNotifies_.push_back(this);
  } catch (...) {
    freeNotifies_.pop_back();
    throw;
  }
  state_.Include(csFreeNotification);
  component->state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component || !Linked(freeNotifies_, this, component->freeNotifies_, component)) return;
  EraseOne(freeNotifies_, component);
  EraseOne(component->freeNotifies_, this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) RemoveFreeNotification(component);
}

void TComponent::GetChildren(const std::function<void(TComponent*)>&, TComponent*) {}
TComponent* TComponent::GetChildParent() { return this; }
TComponent* TComponent::GetChildOwner() { return nullptr; }
void TComponent::SetParentComponent(TComponent*) {}
void TComponent::SetChildOrder(TComponent*, int) {}

// --- Global name space ---

namespace {
// The list has its own lock, so that a component can leave it from its destructor whatever locks are held.
struct GlobalList {
  std::mutex lock;
  std::vector<TComponent*> components;
};
// Components leave the list from their destructors, also while the process exits: the list and the name space
// lock outlive every exit handler. An empty list holds no memory.
GlobalList& Globals() {
  static rtl::NeverDestroyed<GlobalList> globals;
  return *globals;
}

void RenameGlobal(AnsiString& name, const AnsiString& newName) {
  std::lock_guard guard(Globals().lock);
  name = newName;
}

TComponent* FindGlobalExcept(std::string_view name, const TComponent* except) {
  if (name.empty()) return nullptr;
  GlobalList& g = Globals();
  std::lock_guard guard(g.lock);
  for (TComponent* c : g.components) {
    if (c != except && rtl::SameText(c->Name().View(), name)) return c;
  }
  return nullptr;
}
}  // namespace

MultiReadExclusiveWriteLock& GlobalNameSpace() {
  static rtl::NeverDestroyed<MultiReadExclusiveWriteLock> lock;
  return *lock;
}

void AddGlobalComponent(TComponent* component) {
  if (!component) return;
  GlobalList& g = Globals();
  std::lock_guard guard(g.lock);
  if (std::find(g.components.begin(), g.components.end(), component) == g.components.end()) {
    g.components.push_back(component);
  }
  component->global_ = true;
}

void RemoveGlobalComponent(TComponent* component) {
  if (!component) return;
  GlobalList& g = Globals();
  std::lock_guard guard(g.lock);
  g.components.erase(std::remove(g.components.begin(), g.components.end(), component), g.components.end());
  if (g.components.empty()) std::vector<TComponent*>().swap(g.components);
  component->global_ = false;
}

TComponent* FindGlobalComponent(std::string_view name) { return FindGlobalExcept(name, nullptr); }

AnsiString UniqueGlobalName(std::string_view name, const TComponent* except) {
  if (!FindGlobalExcept(name, except)) return AnsiString(name);
  for (int i = 1;; ++i) {
    AnsiString candidate = rtl::Format("%s_%d", {name, i});
    if (!FindGlobalExcept(candidate.View(), except)) return candidate;
  }
}

namespace {
// Takes the next segment of a name path and the separator after it (".", "-" or "->").
std::string_view NextSegment(std::string_view& path, bool& more) {
  // By hand: find_first_of looks the set up once per character.
  size_t end = 0;
  while (end < path.size() && path[end] != '.' && path[end] != '-') ++end;
  if (end == path.size()) {
    std::string_view segment = path;
    path = {};
    more = false;
    return segment;
  }
  std::string_view segment = path.substr(0, end);
  size_t next = end + 1;
  if (path[end] == '-' && next < path.size() && path[next] == '>') ++next;
  path.remove_prefix(next);
  more = true;
  return segment;
}

TComponent* FindSegment(TComponent* current, std::string_view segment) {
  TComponent* found = current->FindComponent(segment);
  if (!found && rtl::SameText(segment, "Owner")) found = current;
  return found;
}
}  // namespace

TComponent* FindNestedComponent(TComponent* root, std::string_view path) {
  TComponent* current = root;
  bool more = true;
  while (current && more) current = FindSegment(current, NextSegment(path, more));
  return current;
}

// --- References of component trees ---

namespace {
// Sets the fix-up's property to `target`, or to nil when the target is of another class than the property's.
void SetTarget(const TPropFixup& fixup, TComponent* target) {
  const TClass* cls = fixup.Property->PropType()->ClassType();
  if (target && cls && !target->InheritsFrom(cls)) target = nullptr;
  fixup.Property->SetObject(fixup.Instance, target);
}
}  // namespace

void ResolveFixup(const TPropFixup& fixup) {
  if (!fixup.Instance || !fixup.Property) return;
  std::string_view path = fixup.Name.View();
  TComponent* start = fixup.Root;
  AnsiString globalName = fixup.RootName;
  if (globalName.IsEmpty() && start) {
    std::string_view rest = path;
    bool more = false;
    std::string_view first = NextSegment(rest, more);
    if (more && !start->FindComponent(first) && !rtl::SameText(first, "Owner")) {
      globalName = AnsiString(first);
      path = rest;
    }
  }
  if (!globalName.IsEmpty()) {
    start = FindGlobalComponent(globalName.View());
    if (start && path.empty()) {
      SetTarget(fixup, start);
      return;
    }
  }
  SetTarget(fixup, start ? FindNestedComponent(start, path) : nullptr);
}

void ReleaseClassPlatform() { ReleasePropertyLists(); }

}  // namespace classes
