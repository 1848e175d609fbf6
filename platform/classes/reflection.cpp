/*
 * Builds the list of published properties, methods and fields of a class on first use, and carries
 * property reads and writes to objects. TClass::Properties starts from the parent's list and runs
 * the class's publish function, which adds entries through PublishContext and adjusts them through
 * PropBuilder. A PropInfo call checks the instance and then passes to its PropAccess, whose casts
 * are unchecked. Threads share the finished lists through an atomic pointer in each class. One
 * global vector owns them until ReleasePropertyLists, after which descriptors obtained earlier
 * must not be used.
 */
#include "platform/classes/reflection.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/classes/persistent.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/neverdestroyed.h"
#include "platform/rtl/rtlconsts.h"

namespace classes {

namespace detail {

// Kinds that travel in the same generic form share a category. PropBuilder::Type compares the
// result with the access's own category before it accepts a type.
ValueCategory CategoryOf(TypeKind kind) {
  switch (kind) {
    case TypeKind::Integer:
    case TypeKind::Char:
    case TypeKind::Enumeration:
    case TypeKind::Set:
    case TypeKind::WChar:
    case TypeKind::Int64: return ValueCategory::Ordinal;
    case TypeKind::Float: return ValueCategory::Float;
    case TypeKind::ShortString:
    case TypeKind::LString:
    case TypeKind::WString: return ValueCategory::Text;
    case TypeKind::Class: return ValueCategory::Object;
    case TypeKind::Method: return ValueCategory::Method;
    case TypeKind::Variant: return ValueCategory::Variant;
    default: return ValueCategory::None;
  }
}

void RaiseWrongKind() { throw rtl::EPropertyError(rtl::consts::kInvalidProperty); }
void RaiseNoSetter() { throw rtl::EPropertyError(rtl::consts::kInvalidProperty); }
void RaiseWrongClass() { throw rtl::EPropertyError(rtl::consts::kInvalidProperty); }
void RaiseRange() { throw rtl::ERangeError(); }

AnsiString WideToText(const std::u16string& text) { return AnsiString(rtl::EncodeFromUtf16(text)); }
std::u16string TextToWide(const AnsiString& text) { return rtl::DecodeToUtf16(text.View()); }

Currency CurrencyFromDouble(double value) {
  // Rounds to the nearest unit, halves away from zero: 1.23456 gives 12345.6 and then 12346 units,
  // that is 1.2346. Not-a-number fails every comparison, which is why the test below is a negated
  // range and not two tests for being outside.
  double units = std::round(value * 10000);
  // 2^63 is exactly representable; every double below it converts without overflow.
  if (!(units >= -9223372036854775808.0 && units < 9223372036854775808.0)) RaiseRange();
  return Currency{static_cast<int64_t>(units)};
}

Currency CurrencyFromExtended(const rtl::Float80& value) {
  int64_t units;
  // Scales in the 80-bit form, so 1.2345 gives 12345 units; a false result is treated as an amount
  // out of range.
  if (!value.ToScaledInt(10000, units)) RaiseRange();
  return Currency{units};
}

float SingleFromDouble(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  // Casting a finite double beyond the float range is undefined in C++, so it becomes an infinity
  // of the same sign: -1e39 gives minus infinity. Infinities and not-a-number are not finite and
  // take the plain cast, which keeps them.
  if (std::isfinite(value) && std::fabs(value) > kMax) {
    return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

}  // namespace detail

// --- PropInfo ---

void PropInfo::CheckInstance(const TObject* instance) const {
  // The accessors below call this first, because the access casts to the declaring class without a
  // check. Objects of derived classes pass; null and unrelated objects raise.
  if (!instance || !instance->InheritsFrom(declaringClass_)) RaiseInvalidCast();
}

bool PropInfo::FieldOf(const TObject* instance, detail::FieldLayout& field) const {
  CheckInstance(instance);
  return access_->FieldOf(instance, field);
}

bool PropInfo::StoredByInstance(const TObject* instance) const {
  CheckInstance(instance);
  // Needs a stored function. PropBuilder::Stored(bool) clears it and keeps a constant instead, so
  // the caller must know which of the two the property has.
  return storedFn_(instance);
}

int64_t PropInfo::GetOrdinal(const TObject* instance) const {
  CheckInstance(instance);
  return access_->GetOrdinal(instance);
}
void PropInfo::SetOrdinal(TObject* instance, int64_t value) const {
  CheckInstance(instance);
  access_->SetOrdinal(instance, value, type_);
}
double PropInfo::GetFloat(const TObject* instance) const {
  CheckInstance(instance);
  return access_->GetFloat(instance);
}
void PropInfo::SetFloat(TObject* instance, double value) const {
  CheckInstance(instance);
  access_->SetFloat(instance, value);
}
Currency PropInfo::GetCurrency(const TObject* instance) const {
  CheckInstance(instance);
  return access_->GetCurrency(instance);
}
void PropInfo::SetCurrency(TObject* instance, Currency value) const {
  CheckInstance(instance);
  access_->SetCurrency(instance, value);
}
rtl::Float80 PropInfo::GetExtended(const TObject* instance) const {
  CheckInstance(instance);
  return access_->GetExtended(instance);
}
void PropInfo::SetExtended(TObject* instance, const rtl::Float80& value) const {
  CheckInstance(instance);
  access_->SetExtended(instance, value);
}
std::u16string PropInfo::GetWideText(const TObject* instance) const {
  CheckInstance(instance);
  return access_->GetWideText(instance);
}
void PropInfo::SetWideText(TObject* instance, const std::u16string& value) const {
  CheckInstance(instance);
  access_->SetWideText(instance, value);
}
// The result may point into the instance or into the holder, so both must stay alive and unchanged
// while it is used.
std::string_view PropInfo::GetTextView(const TObject* instance, AnsiString& holder) const {
  CheckInstance(instance);
  return access_->GetTextView(instance, holder);
}
void PropInfo::SetTextView(TObject* instance, std::string_view value) const {
  CheckInstance(instance);
  access_->SetTextView(instance, value);
}
AnsiString PropInfo::GetText(const TObject* instance) const {
  CheckInstance(instance);
  return access_->GetText(instance);
}
void PropInfo::SetText(TObject* instance, const AnsiString& value) const {
  CheckInstance(instance);
  access_->SetText(instance, value);
}
TObject* PropInfo::GetObject(const TObject* instance) const {
  CheckInstance(instance);
  return access_->GetObject(instance);
}
void PropInfo::SetObject(TObject* instance, TObject* value) const {
  CheckInstance(instance);
  // Only the instance has been checked so far; MemberAccess::SetObject checks the class of the
  // value.
  access_->SetObject(instance, value);
}
TMethod PropInfo::GetMethod(const TObject* instance) const {
  CheckInstance(instance);
  return access_->GetMethod(instance);
}
void PropInfo::SetMethod(TObject* instance, const TMethod& value) const {
  CheckInstance(instance);
  access_->SetMethod(instance, value);
}
VariantValue PropInfo::GetVariant(const TObject* instance) const {
  CheckInstance(instance);
  return access_->GetVariant(instance);
}
void PropInfo::SetVariant(TObject* instance, const VariantValue& value) const {
  CheckInstance(instance);
  access_->SetVariant(instance, value);
}

// --- One dispatch over value kinds ---

bool IsOrdinal(PropValueKind kind) {
  // These kinds must match the ones that CategoryOf maps to Ordinal. One left out here would fall
  // to the default case of CopyPropertyValue and silently not be copied.
  switch (kind) {
    case PropValueKind::Integer:
    case PropValueKind::Char:
    case PropValueKind::WideChar:
    case PropValueKind::Enumeration:
    case PropValueKind::Set:
    case PropValueKind::Int64: return true;
    default: return false;
  }
}

// Finer than CategoryOf: date-times are told apart from other floats, and wide text from 8-bit
// text, so that wide text can be copied without passing through the 8-bit form.
PropValueKind ValueKindOf(const TypeInfo* type) {
  switch (type->kind) {
    case TypeKind::Integer: return PropValueKind::Integer;
    case TypeKind::Char: return PropValueKind::Char;
    case TypeKind::WChar: return PropValueKind::WideChar;
    case TypeKind::Enumeration: return PropValueKind::Enumeration;
    case TypeKind::Set: return PropValueKind::Set;
    case TypeKind::Int64: return PropValueKind::Int64;
    case TypeKind::Float: return type->IsDateTime() ? PropValueKind::DateTime : PropValueKind::Float;
    case TypeKind::ShortString:
    case TypeKind::LString: return PropValueKind::Text;
    case TypeKind::WString: return PropValueKind::WideText;
    case TypeKind::Class: return PropValueKind::Object;
    case TypeKind::Method: return PropValueKind::Method;
    case TypeKind::Variant: return PropValueKind::Variant;
    default: return PropValueKind::None;
  }
}

// Both objects must descend from the declaring class. The value goes through the destination's
// setter, so a property without one raises EPropertyError, except for objects, whose setter is not
// used.
void CopyPropertyValue(const PropInfo* p, const TObject* source, TObject* dest) {
  if (IsOrdinal(p->ValueKind())) {
    p->SetOrdinal(dest, p->GetOrdinal(source));
    return;
  }
  switch (p->ValueKind()) {
    case PropValueKind::Float:
    case PropValueKind::DateTime:
      // The 80-bit form holds every float kind exactly, currency included.
      p->SetExtended(dest, p->GetExtended(source));
      break;
    case PropValueKind::Text: {
      // Declared ahead of the copy so that it outlives the view, which may point into it.
      AnsiString holder;
      p->SetTextView(dest, p->GetTextView(source, holder));
      break;
    }
    case PropValueKind::WideText: p->SetWideText(dest, p->GetWideText(source)); break;
    case PropValueKind::Object: {
      // The contents are copied and not the pointer, so the destination keeps its own object and
      // the two never come to share one through this copy. Nothing happens when either side is
      // null or not a TPersistent.
      auto* own = As<TPersistent>(p->GetObject(dest));
      auto* theirs = As<TPersistent>(p->GetObject(source));
      if (own && theirs) {
        try {
          own->Assign(theirs);
        } catch (const rtl::EConvertError&) {
          // The held objects cannot copy each other: left as they are.
        }
      }
      break;
    }
    case PropValueKind::Method: p->SetMethod(dest, p->GetMethod(source)); break;
    case PropValueKind::Variant: p->SetVariant(dest, p->GetVariant(source)); break;
    default: break;  // nothing to copy
  }
}

// Compares ordinals and texts only. Floats, date-times, objects, methods and variants give false,
// so false does not prove that the values are equal.
bool PlainValuesDiffer(const PropInfo* p, const TObject* a, const TObject* b) {
  if (IsOrdinal(p->ValueKind())) return p->GetOrdinal(a) != p->GetOrdinal(b);
  switch (p->ValueKind()) {
    case PropValueKind::Text: {
      // Each side has its own holder; a shared one would be overwritten by the second read while
      // the first view still points into it.
      AnsiString ha, hb;
      return p->GetTextView(a, ha) != p->GetTextView(b, hb);
    }
    case PropValueKind::WideText: return p->GetWideText(a) != p->GetWideText(b);
    default: return false;
  }
}

// --- PropBuilder ---

PropBuilder& PropBuilder::Stored(bool stored) {
  // The constant replaces a stored function given earlier, so the last call decides.
  info_.storedFn_ = nullptr;
  info_.storedConstant_ = stored;
  return *this;
}

PropBuilder& PropBuilder::SetDefault(int64_t value) {
  // The flag is separate from the value because 0 is a valid default.
  info_.hasDefault_ = true;
  info_.default_ = value;
  return *this;
}

PropBuilder& PropBuilder::NoDefault() {
  info_.hasDefault_ = false;
  info_.default_ = 0;
  return *this;
}

// Replaces the type only by one of the same category: a property over an int member can take an
// enumeration type but not a float type, whose accessors would raise on every use.
PropBuilder& PropBuilder::Type(const TypeInfo* type) {
  if (!type || detail::CategoryOf(type->kind) != info_.access_->Category()) {
    throw rtl::EPropertyError(rtl::AnsiString("Property ") + info_.name_ + " cannot take the type " +
                              (type ? type->Name() : std::string_view("nil")));
  }
  info_.type_ = type;
  // Kept in step with the type, because copying and comparing choose their accessor by this kind.
  info_.valueKind_ = ValueKindOf(type);
  return *this;
}

PropBuilder& PropBuilder::AsDateTime() { return Type(TypeInfoOf<TDateTime>()); }

// --- PropertyList ---

const PropInfo* PropertyList::Find(std::string_view name) const {
  // Place lets a later declaration replace a same-named entry, so a name occurs once and the first
  // match is the only one.
  for (const PropInfo* p : props_) {
    if (rtl::SameText(p->Name(), name)) return p;
  }
  return nullptr;
}

const MethodInfo* PropertyList::FindMethod(std::string_view name) const {
  // AddMethod and AddField insert at the front, so entries of a derived class come before
  // inherited ones and the first match is the most derived.
  for (const MethodInfo& m : methods_) {
    if (rtl::SameText(m.name, name)) return &m;
  }
  return nullptr;
}

const MethodInfo* PropertyList::FindMethod(std::string_view name, const TypeInfo* signature) const {
  for (const MethodInfo& m : methods_) {
    // A method of the right name but another signature is passed over, so the search can still
    // reach an inherited one that fits.
    if (m.signature == signature && rtl::SameText(m.name, name)) return &m;
  }
  return nullptr;
}

std::string_view PropertyList::MethodName(MethodCode code) const {
  if (!code) return {};
  for (const MethodInfo& m : methods_) {
    if (m.code == code) return m.name;
  }
  return {};
}

const FieldInfo* PropertyList::FindField(std::string_view name) const {
  for (const FieldInfo& f : fields_) {
    if (rtl::SameText(f.Name(), name)) return &f;
  }
  return nullptr;
}

// Looks at the declared classes of the fields and not at the objects they hold, so no instance is
// needed.
const TClass* PropertyList::FindFieldClass(std::string_view className) const {
  for (const FieldInfo& f : fields_) {
    const TClass* cls = f.FieldClass();
    if (cls && cls->ClassNameIs(className)) return cls;
  }
  return nullptr;
}

// --- FieldInfo ---

TObject* FieldInfo::Get(const TObject* instance) const {
  if (!instance || !instance->InheritsFrom(declaringClass_)) RaiseInvalidCast();
  return get_(instance);
}

void FieldInfo::Set(TObject* instance, TObject* value) const {
  if (!instance || !instance->InheritsFrom(declaringClass_)) RaiseInvalidCast();
  // Null passes and empties the field; any other object must fit the field's declared class, since
  // the setter receives a bare TObject pointer.
  if (value && !value->InheritsFrom(FieldClass())) RaiseInvalidCast();
  set_(instance, value);
}

// --- PublishContext ---

PropInfo& PublishContext::Place(std::unique_ptr<PropInfo> info) {
  info->declaringClass_ = class_;
  // The descriptor stays at this address when its unique_ptr is moved, so the reference and the
  // pointers in the list remain valid.
  PropInfo& placed = *info;
  auto& props = list_.props_;
  // A redeclared property takes over the position of the one it hides. With Name at 0 and Tag at 1
  // inherited, a new "tag" gets index 1 and an unknown name gets 2.
  size_t index = props.size();
  for (size_t i = 0; i < props.size(); ++i) {
    if (rtl::SameText(props[i]->Name(), info->Name())) {
      index = i;
      break;
    }
  }
  placed.index_ = static_cast<int>(index);
  // A property declared twice by the same class: the later declaration wins.
  for (auto& own : list_.own_) {
    // A match means that this class has declared the name before. The assignment then frees the
    // earlier descriptor, so the list entry has to be repointed right after it. A new name
    // compares with nullptr and matches nothing.
    if (own.get() == (index < props.size() ? props[index] : nullptr)) {
      own = std::move(info);
      props[index] = &placed;
      return placed;
    }
  }
  if (index < props.size()) {
    // The hidden descriptor belongs to an ancestor's list and stays in use there; only the pointer
    // in this class's list changes.
    props[index] = &placed;
  } else {
    props.push_back(&placed);
  }
  list_.own_.push_back(std::move(info));
  return placed;
}

PropBuilder PublishContext::Add(std::string_view name, const TypeInfo* type,
                                std::shared_ptr<const detail::PropAccess> access) {
  return PropBuilder(Place(std::make_unique<PropInfo>(name, type, std::move(access))));
}

PropBuilder PublishContext::Republish(std::string_view name) {
  const PropInfo* inherited = list_.Find(name);
  if (!inherited) throw rtl::EPropertyError(rtl::Format(rtl::consts::kUnknownProperty, {name}));
  // Copied, and its declaring class read, before Place runs, because Place may free a descriptor
  // of the same name that this class already owns.
  auto copy = std::make_unique<PropInfo>(*inherited);
  const TClass* original = inherited->declaringClass_;
  PropInfo& placed = Place(std::move(copy));
  // The access still casts to the class that holds the members.
  placed.declaringClass_ = original;
  return PropBuilder(placed);
}

void PublishContext::AddMethod(std::string_view name, MethodCode code, const TypeInfo* signature) {
  auto& methods = list_.methods_;
  methods.insert(methods.begin(), MethodInfo{name, code, signature, class_});
}

void PublishContext::AddField(std::string_view name, const TypeInfo* type, std::function<TObject*(const TObject*)> get,
                              std::function<void(TObject*, TObject*)> set) {
  auto& fields = list_.fields_;
  fields.insert(fields.begin(), FieldInfo(name, type, class_, std::move(get), std::move(set)));
}

// --- TClass ---

namespace {
std::mutex& BuildLock() {
  static std::mutex lock;
  return lock;
}

// The property lists built so far, with their classes, owned here rather than by their constant classes. Never
// destroyed by an exit handler (unload steps remove classes and read properties while the process exits);
// ReleasePropertyLists frees them, so that a library loaded and unloaded again and again leaks none of them.
struct BuiltList {
  const TClass* cls;
  std::unique_ptr<const PropertyList> list;
};
// Read and changed only while BuildLock is held.
constinit rtl::ReleasedAtUnload<std::vector<BuiltList>> gBuiltLists;
}  // namespace

void ReleasePropertyLists() {
  std::lock_guard guard(BuildLock());
  if (std::vector<BuiltList>* built = gBuiltLists.Existing()) {
    // The pointers are cleared before the lists are freed, so a later Properties call builds a new
    // list instead of returning a freed one. Each class in the vector must still exist, as it is
    // written to here. The lists go together because derived ones point to descriptors owned by
    // their ancestors' lists.
    for (BuiltList& b : *built) b.cls->properties_.store(nullptr, std::memory_order_release);
  }
  gBuiltLists.Release();
}

const PropertyList& TClass::Properties() const {
  // The usual path takes no lock. The acquire pairs with the release store in BuildProperties, so
  // a thread that sees the pointer also sees the finished list.
  if (const PropertyList* p = properties_.load(std::memory_order_acquire)) return *p;
  return BuildProperties();
}

const PropertyList& TClass::BuildProperties() const {
  const TClass* parent = ClassParent();
  // The parent's list is fetched before the lock is taken: building it needs the same mutex, which
  // is not recursive, so the other order would deadlock.
  const PropertyList* inherited = parent ? &parent->Properties() : nullptr;
  std::lock_guard guard(BuildLock());
  // Another thread may have finished the list while this one waited for the lock.
  if (const PropertyList* p = properties_.load(std::memory_order_acquire)) return *p;
  auto list = std::make_unique<PropertyList>();
  if (inherited) {
    // Copies pointers to the parent's descriptors, not the descriptors, and keeps their order, so
    // an inherited property has the same index in parent and child.
    list->props_ = inherited->props_;
    list->methods_ = inherited->methods_;
    list->fields_ = inherited->fields_;
  }
  if (publish_) {
    PublishContext context(this, *list);
    // Runs with the lock held, so a publish function must not ask for a property list that is not
    // built yet. If it raises, the partial list is dropped and the next call starts again.
    publish_(context);
  }
  const PropertyList* built = list.get();
  // The list gets its owner before the pointer becomes visible, so a failing push_back leaves no
  // class pointing to a freed list.
  gBuiltLists->push_back({this, std::move(list)});
  properties_.store(built, std::memory_order_release);
  return *built;
}

const PropInfo* FindProperty(const TClass* cls, std::string_view name) {
  return cls ? cls->Properties().Find(name) : nullptr;
}

const PropInfo* FindProperty(const TObject* instance, std::string_view name) {
  return instance ? FindProperty(instance->ClassType(), name) : nullptr;
}

}  // namespace classes
