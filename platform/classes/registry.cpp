/*
 * Maps class names to TClass pointers in a single map behind a reader-writer lock. Registration
 * and removal take the lock exclusively, while GetClass shares it and FindClass builds on
 * GetClass. Each of them makes its key with KeyOf, so a name is stored and looked up in the same
 * form. The map holds bare pointers, so a class must be removed before its TClass goes away.
 */
#include "platform/classes/registry.h"

#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/neverdestroyed.h"
#include "platform/rtl/rtlconsts.h"

namespace classes {
namespace {

struct Registry {
  std::shared_mutex lock;
  // Keyed by the upper-cased (a to z) class name.
  std::map<std::string, const TClass*, std::less<>> byName;
};

// Unload steps remove their classes while the process exits, so the registry must outlive every exit handler.
// Empty, it holds no memory.
Registry& TheRegistry() {
  static rtl::NeverDestroyed<Registry> registry;
  return *registry;
}

std::string KeyOf(std::string_view name) { return rtl::UpperCase(name).ToStd(); }

}  // namespace

void RegisterClass(const TClass* cls) {
  if (!cls) return;
  Registry& r = TheRegistry();
  std::unique_lock guard(r.lock);
  auto [it, added] = r.byName.emplace(KeyOf(cls->ClassName()), cls);
  // emplace leaves an existing entry alone, so the class registered first keeps the name when
  // another is refused.
  if (!added && it->second != cls) {
    throw rtl::EFilerError(rtl::Format(rtl::consts::kDuplicateClass, {cls->ClassName()}));
  }
}

void RegisterClasses(std::initializer_list<const TClass*> classes) {
  // Each class takes the lock by itself; if one is refused, those before it stay registered.
  for (const TClass* c : classes) RegisterClass(c);
}

void UnRegisterClass(const TClass* cls) {
  if (!cls) return;
  Registry& r = TheRegistry();
  std::unique_lock guard(r.lock);
  auto it = r.byName.find(KeyOf(cls->ClassName()));
  // The pointer must match too, so a class that was refused as a duplicate can't remove the one
  // that holds its name.
  if (it != r.byName.end() && it->second == cls) r.byName.erase(it);
}

void UnRegisterClasses(std::initializer_list<const TClass*> classes) {
  for (const TClass* c : classes) UnRegisterClass(c);
}

const TClass* GetClass(std::string_view name) {
  Registry& r = TheRegistry();
  std::string key = KeyOf(name);
  std::shared_lock guard(r.lock);
  auto it = r.byName.find(key);
  return it == r.byName.end() ? nullptr : it->second;
}

const TClass* FindClass(std::string_view name) {
  const TClass* cls = GetClass(name);
  if (!cls) throw rtl::EClassNotFound(rtl::Format(rtl::consts::kClassNotFound, {name}));
  return cls;
}

}  // namespace classes
