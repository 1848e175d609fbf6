#include "platform/classes/component.h"

#include <algorithm>
#include <mutex>

#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/neverdestroyed.h"
#include "platform/rtl/rtlconsts.h"

namespace classes {

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  state_.Include(csDestroying);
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
  name_ = name;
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
  if (name.empty()) return nullptr;
  for (TComponent* c : components_) {
    if (rtl::SameText(c->name_.View(), name)) return c;
  }
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component || component->owner_ == this) return;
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
  components_.push_back(component);
  component->owner_ = this;
}

void TComponent::Remove(TComponent* component) {
  components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
  component->owner_ = nullptr;
}

// Tells this component and everything it owns about `component`.
void TComponent::SendNotification(TComponent* component, TOperation operation) {
  Notification(component, operation);
  // A handler may change the list; walk a copy.
  std::vector<TComponent*> owned = components_;
  for (TComponent* c : owned) {
    if (c != component) c->Notification(component, operation);
  }
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* c = components_.back();
    Remove(c);
    delete c;
  }
}

void TComponent::SetStateMark(TComponentStateItem item, bool on) {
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
  if (owner_ && component->owner_ == owner_) return;  // siblings hear of each other through their owner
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
}  // namespace

std::shared_mutex& GlobalNameSpace() {
  static rtl::NeverDestroyed<std::shared_mutex> lock;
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

TComponent* FindGlobalComponent(std::string_view name) {
  if (name.empty()) return nullptr;
  GlobalList& g = Globals();
  std::lock_guard guard(g.lock);
  for (TComponent* c : g.components) {
    if (rtl::SameText(c->Name().View(), name)) return c;
  }
  return nullptr;
}

AnsiString UniqueGlobalName(std::string_view name) {
  if (!FindGlobalComponent(name)) return AnsiString(name);
  for (int i = 1;; ++i) {
    AnsiString candidate = rtl::Format("%s_%d", {name, i});
    if (!FindGlobalComponent(candidate.View())) return candidate;
  }
}

}  // namespace classes
