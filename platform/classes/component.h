// TComponent: a persistent object with an owner and a name. A component owns the components created with it as
// owner and destroys them when it is destroyed; names are identifiers, unique (a-z case ignored) among the
// components of one owner. Components can ask to hear of each other's destruction (FreeNotification). State marks
// tell what is happening to a component (being loaded or read from a stream, being designed, being destroyed...).
// A component tree is used by one thread at a time; the name space of global components is process-wide.
#pragma once

#include <functional>
#include <shared_mutex>
#include <string_view>
#include <vector>

#include "platform/classes/persistent.h"
#include "platform/classes/reflection.h"

namespace classes {

ORB_ENUM(TComponentStateItem, csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating,
         csFixups, csFreeNotification, csInline, csDesignInstance)
using TComponentState = SetOf<TComponentStateItem>;

ORB_ENUM(TOperation, opInsert, opRemove)

class TComponent : public TPersistent {
 public:
  using MetaClass = TClassOf<TComponent, TComponent*>;
  ORB_CLASS(TComponent, TPersistent)

 public:
  // Joins the owner's components when `owner` is not null.
  explicit TComponent(TComponent* owner = nullptr);
  // Marks itself destroying, tells the components that asked for it, destroys what it owns (the last first) and
  // leaves its owner.
  ~TComponent() override;

  static void Publish(Publisher<TComponent>& p);

  TComponent* Owner() const { return owner_; }
  const AnsiString& Name() const { return name_; }
  // An identifier (letters, digits and '_', not starting with a digit) or empty: else EComponentError
  // "''%s'' is not a valid component name". A name that another component of the same owner has: EComponentError
  // "A component named %s already exists".
  virtual void SetName(const AnsiString& name);
  int32_t Tag() const { return tag_; }
  void SetTag(int32_t tag) { tag_ = tag; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // EListError "List index out of bounds (%d)" for a bad index.
  TComponent* Components(int index) const;
  int ComponentIndex() const;
  // The owned component of that name (a-z case ignored), or null; an empty name finds nothing.
  TComponent* FindComponent(std::string_view name) const;
  // Takes `component` from its current owner (the name must be free here).
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  // Destroys every owned component, the last first.
  void DestroyComponents();

  TComponentState ComponentState() const { return state_; }
  bool HasState(TComponentStateItem item) const { return state_.Contains(item); }
  // Sets or clears a state mark; the object stream marks loading, reading, writing and inline components.
  void SetStateMark(TComponentStateItem item, bool on);
  void SetDesigning(bool designing, bool withOwned = true);
  // The component's owned ones and itself marked loading; Loaded clears the mark.
  virtual void Loaded();

  // Asks to hear (Notification opRemove) when `component` is destroyed, and lets it hear of this one.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // For component trees: the children written with this component for the lookup root (the base: none), the
  // component that parents children read under it (itself), and the owner of those children (null: the root).
  virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root);
  virtual TComponent* GetChildParent();
  virtual TComponent* GetChildOwner();
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* parent);
  virtual void SetChildOrder(TComponent* child, int order);

  TPersistent* GetOwner() const override { return owner_; }
  // The name.
  AnsiString GetNamePath() const override { return name_; }

 protected:
  // Told when a component is added to or removed from this one's owner tree, and when a component this one asked
  // about is destroyed.
  virtual void Notification(TComponent* component, TOperation operation);
  void ValidateRename(TComponent* component, std::string_view currentName, std::string_view newName) const;

 private:
  void Insert(TComponent* component);
  void Remove(TComponent* component);
  void SendNotification(TComponent* component, TOperation operation);

  TComponent* owner_ = nullptr;
  AnsiString name_;
  int32_t tag_ = 0;
  TComponentState state_;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  bool global_ = false;
  friend void AddGlobalComponent(TComponent*);
  friend void RemoveGlobalComponent(TComponent*);
};

// True for an identifier: letters a-z, A-Z, digits and '_', not starting with a digit, not empty.
bool IsValidIdent(std::string_view name);

// The process-wide name space of global components (the roots of component trees read from streams). Readers of
// component trees hold this lock for writing while they read a tree, so that names made unique stay unique.
std::shared_mutex& GlobalNameSpace();
// Adds or removes a global component (thread-safe); a global component leaves the list when destroyed.
void AddGlobalComponent(TComponent* component);
void RemoveGlobalComponent(TComponent* component);
// The global component of that name (a-z case ignored), or null.
TComponent* FindGlobalComponent(std::string_view name);
// `name` when no global component has it, else the first of "name_1", "name_2", ... that none has.
AnsiString UniqueGlobalName(std::string_view name);

}  // namespace classes
