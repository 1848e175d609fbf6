#include "platform/classes/component.h"

#include <algorithm>
#include <exception>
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

// The marks that only the component itself sets.
constexpr TComponentState kOwnMarks{csDestroying, csFixups, csFreeNotification};

bool IsOwnMark(TComponentStateItem item) { return kOwnMarks.Contains(item); }

void DropFixupsOf(const TComponent* component);
void RenameGlobal(AnsiString& name, const AnsiString& newName);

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
    auto& back = other->freeNotifies_;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
  if (global_) RemoveGlobalComponent(this);
  if (state_.Contains(csFixups)) DropFixupsOf(this);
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
  p.Property("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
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
  const AnsiString old = name_;
  if (global_) {
    RenameGlobal(name_, name);
  } else {
    name_ = name;
  }
  if (auto* names = owner_ ? owner_->names_.get() : nullptr) {
    if (!old.IsEmpty()) names->erase(NameKey(old.View()));
    if (!name_.IsEmpty()) (*names)[NameKey(name_.View())] = this;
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

std::string TComponent::NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  if (names_) {
    auto it = names_->find(NameKey(name));
    return it == names_->end() ? nullptr : it->second;
  }
  for (TComponent* c : components_) {
    if (rtl::SameText(c->name_.View(), name)) return c;
  }
  return nullptr;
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

namespace {
// Components mostly leave from the end (DestroyComponents); look there first.
void EraseFromBack(std::vector<TComponent*>& list, const TComponent* c) {
  auto it = std::find(list.rbegin(), list.rend(), c);
  if (it != list.rend()) list.erase(std::next(it).base());
}
// Owners of this many components find them by name through an index.
constexpr size_t kIndexedNames = 32;
}  // namespace

void TComponent::Insert(TComponent* component) {
  components_.push_back(component);
  component->owner_ = this;
  if (component->hearsSiblings_) listeners_.push_back(component);
  if (names_) {
    if (!component->name_.IsEmpty()) (*names_)[NameKey(component->name_.View())] = component;
  } else if (components_.size() >= kIndexedNames) {
    names_ = std::make_unique<std::unordered_map<std::string, TComponent*>>();
    for (TComponent* c : components_)
      if (!c->name_.IsEmpty()) (*names_)[NameKey(c->name_.View())] = c;
  }
  component->SetReference(true);
}

void TComponent::Remove(TComponent* component) {
  component->SetReference(false);
  EraseFromBack(components_, component);
  if (component->hearsSiblings_) EraseFromBack(listeners_, component);
  if (names_ && !component->name_.IsEmpty()) {
    auto it = names_->find(NameKey(component->name_.View()));
    if (it != names_->end() && it->second == component) names_->erase(it);
  }
  if (components_.empty()) names_.reset();
  component->owner_ = nullptr;
}

void TComponent::HearSiblings() {
  if (hearsSiblings_) return;
  hearsSiblings_ = true;
  if (owner_) owner_->listeners_.push_back(this);
}

// Tells this component and the owned components that hear of their siblings about `component`.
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
    delete c;
  }
}

void TComponent::Destroying() {
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::SetStateMark(TComponentStateItem item, bool on) {
  if (IsOwnMark(item)) throw rtl::EInvalidOperation("This component state is kept by the component itself");
  if (on) {
    state_.Include(item);
  } else {
    state_.Exclude(item);
  }
}

void TComponent::SetDesigning(bool designing, bool withOwned) {
  SetStateMark(csDesigning, designing);
  if (withOwned) {
    for (TComponent* c : components_) c->SetDesigning(designing, true);
  }
}

void TComponent::Loaded() { state_.Exclude(csLoading); }

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (owner_ && component->owner_ == owner_) {
    // Siblings hear of each other through their owner, when `component` leaves it with a notification.
    component->state_.Include(csFreeNotification);
    HearSiblings();
    component->HearSiblings();
    return;
  }
  state_.Include(csFreeNotification);
  component->state_.Include(csFreeNotification);
  auto add = [](std::vector<TComponent*>& list, TComponent* c) {
    if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
  };
  add(freeNotifies_, component);
  add(component->freeNotifies_, this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  auto drop = [](std::vector<TComponent*>& list, TComponent* c) {
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
  };
  drop(freeNotifies_, component);
  drop(component->freeNotifies_, this);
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
  size_t end = path.find_first_of(".-");
  if (end == std::string_view::npos) {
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

// --- Fix-ups ---

namespace {
struct PendingFixup {
  TPropFixup fixup;
  const TComponent* holder;  // the component that the instance belongs to, or null
};
struct FixupList {
  std::mutex lock;
  std::vector<PendingFixup> entries;
  // With the lock held, after entries left: an empty list holds no memory.
  void Shrink() {
    if (entries.empty()) std::vector<PendingFixup>().swap(entries);
  }
};
// Components drop their entries from their destructors, also while the process exits: like the global list, the
// fix-up list outlives every exit handler.
FixupList& Fixups() {
  static rtl::NeverDestroyed<FixupList> fixups;
  return *fixups;
}

// The component an object belongs to: itself, or the first component among its owners.
TComponent* HolderOf(TPersistent* instance) {
  for (TPersistent* p = instance; p; p = p->GetOwner()) {
    if (auto* c = As<TComponent>(p)) return c;
  }
  return nullptr;
}

void DropFixupsOf(const TComponent* component) {
  FixupList& f = Fixups();
  std::lock_guard guard(f.lock);
  std::erase_if(f.entries, [&](const PendingFixup& e) {
    return e.holder == component || e.fixup.Root == component || e.fixup.Instance == component;
  });
  f.Shrink();
}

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
    if (!start) {
      SetTarget(fixup, nullptr);
      TPropFixup waiting = fixup;
      waiting.RootName = globalName;
      waiting.Name = AnsiString(path);
      AddGlobalFixup(waiting);
      return;
    }
    if (path.empty()) {
      SetTarget(fixup, start);
      return;
    }
  }
  SetTarget(fixup, start ? FindNestedComponent(start, path) : nullptr);
}

void AddGlobalFixup(const TPropFixup& fixup) {
  if (!fixup.Instance || !fixup.Property) return;
  TComponent* holder = fixup.Holder ? fixup.Holder : HolderOf(fixup.Instance);
  if (holder) holder->state_.Include(csFixups);
  if (fixup.Root) fixup.Root->state_.Include(csFixups);
  FixupList& f = Fixups();
  std::lock_guard guard(f.lock);
  f.entries.push_back(PendingFixup{fixup, holder});
}

void GlobalFixupReferences() {
  WriteLockGuard nameSpace(GlobalNameSpace());
  std::vector<std::pair<TPropFixup, TComponent*>> ready;
  {
    FixupList& f = Fixups();
    std::lock_guard guard(f.lock);
    std::erase_if(f.entries, [&](const PendingFixup& e) {
      TComponent* global = FindGlobalComponent(e.fixup.RootName.View());
      if (global) ready.emplace_back(e.fixup, global);
      return global != nullptr;
    });
    f.Shrink();
  }
  // Every entry taken out is resolved; the first error, if any, goes to the caller afterwards.
  std::exception_ptr error;
  for (auto& [fixup, global] : ready) {
    try {
      SetTarget(fixup, fixup.Name.IsEmpty() ? global : FindNestedComponent(global, fixup.Name.View()));
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  if (error) std::rethrow_exception(error);
}

void RemoveFixupReferences(const TComponent* root, std::string_view rootName) {
  FixupList& f = Fixups();
  std::lock_guard guard(f.lock);
  std::erase_if(f.entries, [&](const PendingFixup& e) {
    return (!root || e.fixup.Root == root) && (rootName.empty() || rtl::SameText(e.fixup.RootName.View(), rootName));
  });
  f.Shrink();
}

int GlobalFixupCount() {
  FixupList& f = Fixups();
  std::lock_guard guard(f.lock);
  return static_cast<int>(f.entries.size());
}

void ReleaseClassPlatform() {
  RemoveFixupReferences(nullptr, {});
  ReleasePropertyLists();
}

}  // namespace classes
