#include "Standart/netcomponents.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Standart/netreader.h"
#include "Standart/netwriter.h"
#include "platform/classes/registry.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/finally.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"

namespace standart {

using classes::PropInfo;
using classes::TComponent;
using classes::TComponentState;
using classes::TPersistent;

namespace {
rtl::AnsiString TreeTooLarge() {
  return rtl::Format("Component tree holds more than %d components", {kMaxTreeComponents});
}
}  // namespace

bool ComponentReference(const TComponent* component, const TComponent* lookupRoot, rtl::AnsiString& reference) {
  const TComponent* owner = component->Owner();
  if (lookupRoot && owner == lookupRoot) {
    reference = component->Name();
  } else if (component == lookupRoot) {
    reference = "Owner";
  } else if (owner && !owner->Name().IsEmpty() && !component->Name().IsEmpty()) {
    reference = owner->Name() + "." + component->Name();
  } else if (!owner && !component->Name().IsEmpty()) {
    reference = component->Name() + ".Owner";
  } else {
    return false;
  }
  return true;
}

// --- Writer ---

struct TNetWriter::TreeLists {
  // The list of each class of the tree, made at its first component.
  std::unordered_map<const classes::TClass*, PropList> byClass;
  // The lists of the first few classes met, looked for one by one (a tree mostly holds a few classes).
  static constexpr size_t kNear = 16;
  std::vector<std::pair<const classes::TClass*, PropList*>> near;
  int count = 0;  // components written, the root included

  PropList* Find(const classes::TClass* cls) {
    for (const auto& [c, list] : near) {
      if (c == cls) return list;
    }
    auto it = byClass.find(cls);
    return it == byClass.end() ? nullptr : &it->second;
  }
  PropList& Add(const classes::TClass* cls, PropList list) {
    PropList& added = byClass.try_emplace(cls, std::move(list)).first->second;
    if (near.size() < kNear) near.emplace_back(cls, &added);
    return added;
  }
};

void TNetWriter::WriteRootComponent(TComponent* component) {
  AssignRoot(component);
  SetLookupRoot(component);
  WriteSignature();
  TreeLists tree;
  WriteComponent(component, tree, false);
}

void TNetWriter::WriteComponent(TComponent* component, TreeLists& tree, bool child) {
  // A component that enumerates itself (or an ancestor) among its children would never end.
  if (component->HasState(classes::csWriting)) {
    throw rtl::EWriteError(rtl::Format("Component %s is written inside itself", {component->Name()}));
  }
  std::optional<Nesting> nested;
  if (child) nested.emplace(*this);  // as the reader counts its children
  if (++tree.count > kMaxTreeComponents) throw classes::EFilerLimit(TreeTooLarge());
  TComponent* const keptRoot = root_;
  component->SetStateMark(classes::csWriting, true);
  rtl::Finally restore([&] {
    root_ = keptRoot;
    component->SetStateMark(classes::csWriting, false);
  });
  const bool isInline = component->HasState(classes::csInline);
  WritePrefix(isInline ? classes::ffInline : 0, 0);
  const classes::TClass* cls = component->ClassType();
  WriteStr(cls->ClassName());
  WriteStr(component->Name().View());
  PropList* found = tree.Find(cls);
  // The tree's mask is the same for every component: one list per class.
  PropList& list = found ? *found : tree.Add(cls, SelectedProperties(component));
  list.FollowedAt = kNowhere;  // each component has names of its own
  WriteListedProperties(component, list, true);
  WriteStrucEnd();
  if (isInline) root_ = component;
  component->GetChildren([&](TComponent* c) { WriteComponent(c, tree, true); }, root_);
  WriteListEnd();
}

void TNetWriter::WriteComponentProperty(const PropInfo* p, TComponent* component, const char* name) {
  if (Root()) {
    // The common references without a text made for them: a component of the lookup root, and the root itself.
    const TComponent* lookupRoot = LookupRoot();
    if (lookupRoot && component->Owner() == lookupRoot) {
      ListedName(p, name);
      WriteIdent(component->Name().View());
      return;
    }
    rtl::AnsiString reference;
    if (!ComponentReference(component, lookupRoot, reference)) return;
    ListedName(p, name);
    WriteIdent(reference.View());
    return;
  }
  // Outside any tree: the component as a tree of its own, its names unprefixed at the current level.
  ListedName(p, name);
  component->SetStateMark(classes::csInline, true);
  rtl::Finally restore([this, keptPrefix = namePrefix_] {
    AssignRoot(nullptr);
    SetLookupRoot(nullptr);
    namePrefix_ = keptPrefix;
  });
  namePrefix_ = {};
  WriteRootComponent(component);
}

// --- Reader ---

// What one tree read gathers: the components read (each made once) in reading order, and the descriptors of
// each class's names.
struct TNetReader::TreeRead {
  std::vector<TComponent*> loaded;
  std::unordered_map<const classes::TClass*, PropCache> caches;
  int count = 1;  // the root
  // The classes of the first few class names met, as written (a tree mostly holds a few classes): each name is
  // looked up once per tree.
  static constexpr size_t kKnownClasses = 16;
  std::vector<std::pair<std::string, const classes::TClass*>> known;

  const classes::TClass* KnownClass(std::string_view className) const {
    for (const auto& [name, cls] : known) {
      if (name == className) return cls;
    }
    return nullptr;
  }
  void Know(std::string_view className, const classes::TClass* cls) {
    if (known.size() < kKnownClasses) known.emplace_back(className, cls);
  }
};

namespace {

const TComponent::MetaClass* ComponentClass(const classes::TClass* cls, std::string_view name) {
  const auto* meta = classes::ClassAs<TComponent>(cls);
  if (!meta) throw rtl::EClassNotFound(rtl::Format(rtl::consts::kClassNotFound, {name}));
  return meta;
}

}  // namespace

TComponent* TNetReader::ReadComponentTree(TComponent* component) {
  ReadSignature();
  classes::WriteLockGuard nameSpace(classes::GlobalNameSpace());
  std::unique_ptr<TComponent> made;
  TComponent* root = component;
  try {
    uint8_t flags = 0;
    int32_t childPos = 0;
    ReadPrefix(flags, childPos);  // not used for the root
    if (!root) {
      const std::string className(ReadStrView(textScratch_));
      made.reset(TComponent::Construct(ComponentClass(classes::FindClass(className), className), nullptr, {}));
      root = made.get();
      root->SetName(ReadStr());
    } else {
      root->DestroyComponents();
      ReadStrView(textScratch_);  // the class name is not compared
      if (root->HasState(classes::csDesigning)) {
        ReadStrView(textScratch_);
      } else {
        root->SetStateMark(classes::csLoading, true);
        root->SetStateMark(classes::csReading, true);
        root->SetName(classes::UniqueGlobalName(ReadStrView(textScratch_), root));
      }
    }
    AssignRoot(root);
    SetLookupRoot(root);
    TreeRead tree;
    tree.loaded.push_back(root);
    SetOwner(root);
    root->SetStateMark(classes::csLoading, true);
    root->SetStateMark(classes::csReading, true);
    ReadComponentData(root, tree);
    root->SetStateMark(classes::csReading, false);
    for (TComponent* c : tree.loaded) c->Loaded();
  } catch (...) {
    if (root) root->SetStateMark(classes::csReading, false);
    throw;  // `made` frees a root made here, and with it what it owns
  }
  return made ? made.release() : root;
}

void TNetReader::ReadComponentData(TComponent* component, TreeRead& tree) {
  // The outermost scope gathers the references of everything below it and resolves them at its end.
  std::vector<classes::TPropFixup> references;
  const bool outermost = pendingRefs_ == nullptr;
  if (outermost) pendingRefs_ = &references;
  {
    rtl::Finally restore([this, outermost, keptParent = Parent(), keptOwner = Owner()] {
      SetParent(keptParent);
      SetOwner(keptOwner);
      if (outermost) pendingRefs_ = nullptr;
    });
    ReadProperties(component, &tree.caches[component->ClassType()]);
    SetParent(component->GetChildParent());
    TComponent* childOwner = component->GetChildOwner();
    SetOwner(childOwner ? childOwner : Root());
    while (!EndOfList()) ReadChildComponent(tree);
    ReadValue();  // tagNull
  }
  // Resolved only when everything below was read; after a failure nothing is.
  if (outermost) {
    for (const classes::TPropFixup& f : references) classes::ResolveFixup(f);
  }
}

void TNetReader::ReadChildComponent(TreeRead& tree) {
  Nesting nested(*this);
  if (++tree.count > kMaxTreeComponents) throw classes::EFilerLimit(TreeTooLarge());
  uint8_t flags = 0;
  int32_t childPos = 0;
  ReadPrefix(flags, childPos);
  const std::string className(ReadStrView(textScratch_));
  const rtl::AnsiString name = ReadStr();
  if (flags & classes::ffInherited) throw rtl::EReadError(rtl::Format(rtl::consts::kAncestorNotFound, {name}));
  const classes::TClass* cls = tree.KnownClass(className);
  if (!cls) {
    cls = Root()->ClassType()->Properties().FindFieldClass(className);
    if (!cls) cls = classes::GetClass(className);
    if (cls) tree.Know(className, cls);
  }
  const TComponentState marks =
      (flags & classes::ffInline) ? TComponentState{classes::csInline, classes::csLoading} : TComponentState{};
  // Owned by the current owner as soon as it exists; freed (and so taken from its owner) when its reading fails.
  std::unique_ptr<TComponent> child(TComponent::Construct(ComponentClass(cls, className), Owner(), marks));
  child->SetParentComponent(Parent());
  child->SetName(name);
  if (classes::FindGlobalComponent(name.View()) == child.get()) child->SetStateMark(classes::csInline, true);
  child->SetStateMark(classes::csLoading, true);
  child->SetStateMark(classes::csReading, true);
  ReadComponentData(child.get(), tree);
  child->SetStateMark(classes::csReading, false);
  if ((flags & classes::ffChildPos) && Parent()) Parent()->SetChildOrder(child.get(), childPos);
  tree.loaded.push_back(child.release());
}

void TNetReader::ReadComponentProperty(TPersistent* instance, const PropInfo* p) {
  const classes::TClass* cls = p->PropType()->ClassType();
  if (!cls || !cls->InheritsFrom(TComponent::StaticClass())) InvalidValue();
  if (Root()) {
    classes::TPropFixup reference{instance, Root(), p, {}, ReadIdent()};
    if (!p->HasSetter()) return;  // nowhere to put it
    if (pendingRefs_) {
      pendingRefs_->push_back(std::move(reference));
    } else {
      classes::WriteLockGuard nameSpace(classes::GlobalNameSpace());
      classes::ResolveFixup(reference);
    }
    return;
  }
  // Outside any tree: an embedded tree, into the component the property holds or a new one.
  auto* current = classes::As<TComponent>(p->GetObject(instance));
  TComponent* result = nullptr;
  {
    rtl::Finally clearRoot([this] {
      AssignRoot(nullptr);
      SetLookupRoot(nullptr);
      SetOwner(nullptr);
      SetParent(nullptr);
    });
    result = ReadComponentTree(current);
  }
  if (result == current) return;
  std::unique_ptr<TComponent> made(result);
  p->SetObject(instance, result);  // a component of another class than the property's is refused here
  made.release();
}

}  // namespace standart
