// TComponent: a persistent object with an owner and a name, the unit that component trees of the object stream
// are made of.
//
// Ownership. A component owns the components created with it as owner (or inserted into it) and destroys them
// when it is destroyed, the last first. Ownership has no cycles: a component cannot own itself or an owner of
// itself. A class whose owned components refer back to its own members destroys them (DestroyComponents) in its
// own destructor, since ~TComponent runs after the derived parts are gone.
//
// Names. A name is empty or an identifier, unique (a-z case ignored) among the components of one owner, which keeps
// them in an index: finding, checking and changing a name costs the same however many components the owner has.
// When an owned component has a name that the owner's class publishes as a field (reflection.h), the field points
// to it while it has that name and owner.
//
// Notifications. The owner hears (Notification) when a component joins it (InsertComponent) or leaves it
// (RemoveComponent), and so do the owned components that ask to hear of their siblings (HearSiblings). A component
// hears of another's destruction when one of them asked (FreeNotification), whatever their owners. Nothing else is
// told, so that an owner of many components does not tell each of them of every other one: a component that keeps
// a reference to another asks.
//
// State marks tell what is happening to a component: the object stream marks it loading, reading, writing or
// inline; an editor marks it designing; it marks itself destroying.
//
// Component trees. A component written into the object stream takes the children it enumerates (GetChildren) with
// it; the reader makes them in the child owner, under the child parent, tells the parent a child's position, and
// tells every component read that loading is done (Loaded). A tree is used by one thread at a time.
//
// The process's global components (the roots that forms and hosts register) share one name space, guarded by
// the name space lock.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/classes/nameindex.h"
#include "platform/classes/namespacelock.h"
#include "platform/classes/persistent.h"
#include "platform/classes/reflection.h"

namespace classes {

ORB_ENUM(TComponentStateItem, csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating,
         csFixups, csFreeNotification, csInline, csDesignInstance)
using TComponentState = SetOf<TComponentStateItem>;

ORB_ENUM(TOperation, opInsert, opRemove)

struct TPropFixup;

class TComponent : public TPersistent {
 public:
  using MetaClass = TClassOf<TComponent, TComponent*>;
  ORB_CLASS(TComponent, TPersistent)

 public:
  // Joins the owner's components when `owner` is not null.
  explicit TComponent(TComponent* owner = nullptr);
  // Marks itself and what it owns destroying, tells the components that asked for it, destroys what it owns (the
  // last first), and leaves its owner and the global name space.
  ~TComponent() override;

  // Constructs a component of `cls` with `owner`, whose state holds `marks` (csInline, csLoading) already while
  // its constructors run. The marks are those SetStateMark takes. EAbstractError when `cls` cannot be made.
  static TComponent* Construct(const MetaClass* cls, TComponent* owner, TComponentState marks);

  static void Publish(Publisher<TComponent>& p);

  TComponent* Owner() const { return owner_; }
  const AnsiString& Name() const { return name_; }
  // An identifier (letters, digits and '_', not starting with a digit) or empty: else EComponentError
  // "''%s'' is not a valid component name". A name that another component of the same owner has: EComponentError
  // "A component named %s already exists". The owner's published field of the old name is cleared, that of the new
  // name set.
  virtual void SetName(const AnsiString& name);
  int32_t Tag() const { return tag_; }
  void SetTag(int32_t tag) { tag_ = tag; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // EListError "List index out of bounds (%d)" for a bad index.
  TComponent* Components(int index) const;
  // Place among the owner's components; -1 without an owner.
  int ComponentIndex() const;
  // The owned component of that name (a-z case ignored), or null; an empty name finds nothing. Constant time.
  TComponent* FindComponent(std::string_view name) const;
  // Takes `component` from its current owner. EComponentError when its name is taken here, or when it is this
  // component or one of its owners; it then stays where it was.
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  // Destroys every owned component, the last first; each tells the components linked to it by FreeNotification,
  // and one so linked leaves with a notification (RemoveComponent) first.
  void DestroyComponents();
  // Marks this component and everything it owns destroying (the destructor does so first).
  void Destroying();

  TComponentState ComponentState() const { return state_; }
  bool HasState(TComponentStateItem item) const { return state_.Contains(item); }
  // Sets or clears a state mark. csDestroying, csFixups and csFreeNotification are kept by the component itself:
  // EInvalidOperation.
  void SetStateMark(TComponentStateItem item, bool on) {
    if (kOwnMarks.Contains(item)) RaiseOwnMark();
    if (on) {
      state_.Include(item);
    } else {
      state_.Exclude(item);
    }
  }
  void SetDesigning(bool designing, bool withOwned = true);
  // Told when the tree this component was read with is complete and its references are resolved. The base clears
  // the loading mark; overrides call it.
  virtual void Loaded();

  // Asks to hear (Notification opRemove) when `component` is destroyed, and lets it hear of this one; asking twice
  // is asking once. The cost does not grow with the number of components that asked about `component`.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // Component trees. GetChildren enumerates the children that are written with this component when `root` is the
  // root of the tree being written (the base: none). Children read under this component get GetChildParent as
  // their parent (the base: itself) and GetChildOwner as their owner (null, the base: the tree's root).
  virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root);
  virtual TComponent* GetChildParent();
  virtual TComponent* GetChildOwner();
  // The parent of a component that has one besides its owner (a control in a panel); the base has none and
  // ignores SetParentComponent.
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* parent);
  // Told that `child` has the position `order` among this component's children (the base ignores it).
  virtual void SetChildOrder(TComponent* child, int order);

  TPersistent* GetOwner() const override { return owner_; }
  // The name.
  AnsiString GetNamePath() const override { return name_; }

 protected:
  // Told when a component joins or leaves this one, when one joins or leaves this one's owner (after HearSiblings),
  // and when a component this one asked about (or that asked about this one) is destroyed. Overrides call the base.
  virtual void Notification(TComponent* component, TOperation operation);
  // From now on this component hears (Notification) when a component joins or leaves its owner.
  void HearSiblings();
  // EComponentError when `newName` is taken by another component of this one.
  void ValidateRename(TComponent* component, std::string_view currentName, std::string_view newName) const;

 private:
  // The marks that only the component itself sets (SetStateMark refuses them).
  static constexpr TComponentState kOwnMarks{csDestroying, csFixups, csFreeNotification};
  [[noreturn]] static void RaiseOwnMark();
  void Insert(TComponent* component);
  void Remove(TComponent* component);
  // Tells this component and the owned components that hear of their siblings about `component`.
  void SendNotification(TComponent* component, TOperation operation);
  // Sets (or clears) the owner's published field of this component's name.
  void SetReference(bool enable);

  TComponent* owner_ = nullptr;
  AnsiString name_;
  int32_t tag_ = 0;
  TComponentState state_;
  std::vector<TComponent*> components_;
  NameIndex names_;  // the owned components that have a name
  std::vector<TComponent*> listeners_;  // the owned components that hear of their siblings
  bool hearsSiblings_ = false;
  // The components that asked about this one or that this one asked about; each is in the other's list.
  std::vector<TComponent*> freeNotifies_;
  bool global_ = false;
  friend void AddGlobalComponent(TComponent*);
  friend void RemoveGlobalComponent(TComponent*);
};

// True for an identifier: letters a-z, A-Z, digits and '_', not starting with a digit, not empty.
bool IsValidIdent(std::string_view name);

// --- The global name space ---

// The process-wide component name space lock. A component tree reader holds it for writing from the root's name
// to the last fix-up, so that names made unique stay unique; code that registers or renames global components
// holds it for writing too.
MultiReadExclusiveWriteLock& GlobalNameSpace();
// Adds or removes a global component (thread-safe); a global component leaves the list when destroyed.
void AddGlobalComponent(TComponent* component);
void RemoveGlobalComponent(TComponent* component);
// The global component finder: the global component of that name (a-z case ignored), or null.
TComponent* FindGlobalComponent(std::string_view name);
// `name` when no global component but `except` has it, else the first of "name_1", "name_2", ... that none has.
AnsiString UniqueGlobalName(std::string_view name, const TComponent* except = nullptr);

// The component that a name path reaches from `root`: segments separated by ".", "-" or "->", each found among
// the components owned by the one reached so far; a segment "Owner" (any case) that names no owned component
// stands for the one reached so far. Null when a segment finds nothing.
TComponent* FindNestedComponent(TComponent* root, std::string_view path);

// --- References of component trees ---

// A reference read from a component tree, waiting until the tree is read: Property of Instance takes the component
// that Name reaches from Root (the root in force when it was read), or from the global component RootName when
// that is not empty (the tree reader leaves it empty).
struct TPropFixup {
  TPersistent* Instance = nullptr;
  TComponent* Root = nullptr;
  const PropInfo* Property = nullptr;  // object-valued
  AnsiString RootName;
  AnsiString Name;
};

// Resolves one reference of a tree just read (the caller holds the name space lock for writing). The name path
// starts at the root; when its first segment names no component of the root (nor "Owner") and more segments follow,
// it names a global component to start from instead (a component of another tree: "Form2.Button1", "Form2.Owner").
// The property takes what is found; nothing found, or a component of another class than the property's, sets it to
// nil. Nothing waits: a reference to a global component that does not exist yet stays nil.
void ResolveFixup(const TPropFixup& fixup);

// The class platform's unload step: frees the property lists.
void ReleaseClassPlatform();

}  // namespace classes
