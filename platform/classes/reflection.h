// Published-property reflection. A class declares its published properties once, beside the class, in a static
// Publish function; the layer merges them with the inherited ones into the class's ordered property list:
//
//   class TLabel : public TPersistent {
//     ORB_CLASS(TLabel, TPersistent)
//    public:
//     static void Publish(Publisher<TLabel>& p) {
//       p.Property("Left", &TLabel::left_).Default(0);
//       p.Property("Caption", &TLabel::GetCaption, &TLabel::SetCaption).Stored(&TLabel::IsCaptionStored);
//       p.Property("Align", &TLabel::align_);                 // an ORB_ENUM type
//       p.Property("Created", &TLabel::created_).AsDateTime(); // a double holding a date and time
//       p.ReadOnly("Count", &TLabel::Count);
//       p.Property("OnClick", &TLabel::onClick_);              // a TNotifyEvent
//       p.Method<&TLabel::ClickHandler>("ClickHandler");       // a published method
//       p.Field("OkButton", &TLabel::okButton_);               // a published field (a TButton*)
//     }
//     ...
//   };
//
// A published field is a data member that points to an owned component of its name (component.h fills and clears
// it); its class is also the class the component tree reader creates a child of that class name from.
//
// Inherited properties come first, in their ancestors' order; a property published again (same name, a-z case
// ignored) takes the new declaration but keeps its inherited place. Republish changes only the stored specifier or
// the default of an inherited property.
//
// The object stream, Assign and Differs work from these lists through the generic access of PropInfo: ordinals
// as int64 (integers, chars, enumerations, sets as bit masks, Int64), floats as double or exactly as the 80-bit
// form, texts as AnsiString (wide texts converted with the system code page), objects, methods and variants.
// They share one classification of the kinds (PropValueKind) and the copy and comparison built on it. Access of
// another category than the property's kind raises EPropertyError "Invalid property value"; an instance that
// does not belong to the property's class raises EInvalidCast.
//
// Property lists are built on first use (thread-safe) and live as long as the process.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/classes/object.h"
#include "platform/classes/propaccess.h"
#include "platform/classes/typeinfo.h"
#include "platform/classes/variantvalue.h"

namespace classes {

// How a property's value is carried: the one dispatch over type kinds that Assign, Differs, the object stream's
// writer and reader share. Float covers single, double, extended and currency; DateTime is the date-time float.
enum class PropValueKind : uint8_t {
  None,  // interfaces, arrays, records: not carried
  Integer,
  Char,
  WideChar,
  Enumeration,
  Set,
  Int64,
  Float,
  DateTime,
  Text,      // short and long 8-bit strings
  WideText,  // wide strings
  Object,
  Method,
  Variant,
};
PropValueKind ValueKindOf(const TypeInfo* type);
// The kinds reached as ordinals (GetOrdinal, SetOrdinal): integers, characters, enumerations, sets, Int64.
bool IsOrdinal(PropValueKind kind);

// A published property of a class.
class PropInfo {
 public:
  std::string_view Name() const { return name_; }
  const TypeInfo* PropType() const { return type_; }
  TypeKind Kind() const { return type_->kind; }
  PropValueKind ValueKind() const { return valueKind_; }
  // The class that declared the property (a redeclaration in a descendant counts as its own).
  const TClass* DeclaringClass() const { return declaringClass_; }
  // Place in the property lists of the declaring class and its descendants.
  int Index() const { return index_; }

  bool HasGetter() const { return hasGetter_; }
  bool HasSetter() const { return hasSetter_; }
  // The stored specifier: a constant, or asked of the instance.
  bool IsStored(const TObject* instance) const { return storedFn_ ? StoredByInstance(instance) : storedConstant_; }
  // True when the stored specifier is the constant true (every object stores the property).
  bool AlwaysStored() const { return !storedFn_ && storedConstant_; }
  // True when it is the constant false (no object stores it).
  bool NeverStored() const { return !storedFn_ && !storedConstant_; }
  // The declared default of an ordinal property; HasDefault is false when none was declared.
  bool HasDefault() const { return hasDefault_; }
  int64_t Default() const { return default_; }

  int64_t GetOrdinal(const TObject* instance) const;
  // Values are cut to the storage size; an enumeration keeps an ordinal outside its names (a Boolean is true for
  // any ordinal but 0).
  void SetOrdinal(TObject* instance, int64_t value) const;
  double GetFloat(const TObject* instance) const;
  void SetFloat(TObject* instance, double value) const;
  // Currency exactly (other float kinds converted; amounts out of range raise ERangeError).
  Currency GetCurrency(const TObject* instance) const;
  void SetCurrency(TObject* instance, Currency value) const;
  // Extended exactly; every other float kind, currency included, converts into it exactly and back.
  rtl::Float80 GetExtended(const TObject* instance) const;
  void SetExtended(TObject* instance, const rtl::Float80& value) const;
  AnsiString GetText(const TObject* instance) const;
  void SetText(TObject* instance, const AnsiString& value) const;
  // The same without a copy where the text is held in place (a short string field); `holder` keeps it otherwise.
  std::string_view GetTextView(const TObject* instance, AnsiString& holder) const;
  void SetTextView(TObject* instance, std::string_view value) const;
  // Wide texts without a detour through the system code page (8-bit texts converted).
  std::u16string GetWideText(const TObject* instance) const;
  void SetWideText(TObject* instance, const std::u16string& value) const;
  TObject* GetObject(const TObject* instance) const;
  // The object must belong to the property's class (or be null), else EPropertyError.
  void SetObject(TObject* instance, TObject* value) const;
  TMethod GetMethod(const TObject* instance) const;
  void SetMethod(TObject* instance, const TMethod& value) const;
  VariantValue GetVariant(const TObject* instance) const;
  void SetVariant(TObject* instance, const VariantValue& value) const;

  // Where the value lives in `instance` when the property is one data member of a simply stored type (integers,
  // enumerations, Booleans, short texts, AnsiString texts); false otherwise. Valid for every object of the
  // instance's class.
  bool FieldOf(const TObject* instance, detail::FieldLayout& field) const;

  // The access itself, without the class check of the operations above: for callers that made sure once that the
  // instance belongs to DeclaringClass() (the object stream, which uses the property lists of the instance's own
  // class).
  const detail::PropAccess& Access() const { return *access_; }

  // Internal: made by Publisher.
  PropInfo(std::string_view name, const TypeInfo* type, std::shared_ptr<const detail::PropAccess> access)
      : name_(name),
        type_(type),
        valueKind_(ValueKindOf(type)),
        access_(std::move(access)),
        hasGetter_(access_->HasGetter()),
        hasSetter_(access_->HasSetter()) {}

 private:
  friend class PublishContext;
  friend class PropBuilder;
  void CheckInstance(const TObject* instance) const;
  bool StoredByInstance(const TObject* instance) const;

  std::string_view name_;
  const TypeInfo* type_;
  PropValueKind valueKind_;
  std::shared_ptr<const detail::PropAccess> access_;
  bool hasGetter_;
  bool hasSetter_;
  const TClass* declaringClass_ = nullptr;
  int index_ = 0;
  bool storedConstant_ = true;
  std::function<bool(const TObject*)> storedFn_;
  bool hasDefault_ = false;
  int64_t default_ = 0;
};

// A published method: a name and the code that event properties hold for it.
struct MethodInfo {
  std::string_view name;
  MethodCode code = nullptr;
  const TypeInfo* signature = nullptr;  // the event type whose signature the method has
  const TClass* declaringClass = nullptr;
};

// A published field: a member of the instance holding an object of the field's class.
class FieldInfo {
 public:
  std::string_view Name() const { return name_; }
  const TClass* FieldClass() const { return type_->ClassType(); }
  const TClass* DeclaringClass() const { return declaringClass_; }
  TObject* Get(const TObject* instance) const;
  // The value must belong to the field's class (or be null), else EInvalidCast.
  void Set(TObject* instance, TObject* value) const;

  // Internal: made by Publisher.
  FieldInfo(std::string_view name, const TypeInfo* type, const TClass* declaringClass,
            std::function<TObject*(const TObject*)> get, std::function<void(TObject*, TObject*)> set)
      : name_(name), type_(type), declaringClass_(declaringClass), get_(std::move(get)), set_(std::move(set)) {}

 private:
  std::string_view name_;
  const TypeInfo* type_;
  const TClass* declaringClass_;
  std::function<TObject*(const TObject*)> get_;
  std::function<void(TObject*, TObject*)> set_;
};

// The published properties of a class, inherited ones first, and its published methods and fields.
class PropertyList {
 public:
  int Count() const { return static_cast<int>(props_.size()); }
  const PropInfo* operator[](int index) const { return props_[static_cast<size_t>(index)]; }
  auto begin() const { return props_.begin(); }
  auto end() const { return props_.end(); }
  // The property of that name (a-z case ignored), or null.
  const PropInfo* Find(std::string_view name) const;

  // The published method of that name in the class or an ancestor (a-z case ignored), or null.
  const MethodInfo* FindMethod(std::string_view name) const;
  // The same, only among the methods of the signature of the event type `signature`.
  const MethodInfo* FindMethod(std::string_view name, const TypeInfo* signature) const;
  // The name under which the class or an ancestor publishes the code; empty when none does.
  std::string_view MethodName(MethodCode code) const;

  // The published field of that name in the class or an ancestor (a-z case ignored), or null.
  const FieldInfo* FindField(std::string_view name) const;
  // The class of a published field of the class or an ancestor whose class name is `className` (a-z case
  // ignored), or null.
  const TClass* FindFieldClass(std::string_view className) const;

 private:
  friend class PublishContext;
  friend class TClass;
  std::vector<const PropInfo*> props_;
  std::vector<std::unique_ptr<PropInfo>> own_;  // declared by this class
  std::vector<MethodInfo> methods_;             // own first, then inherited
  std::vector<FieldInfo> fields_;               // own first, then inherited
};

// Refines the property just published.
class PropBuilder {
 public:
  explicit PropBuilder(PropInfo& info) : info_(info) {}
  PropBuilder& Stored(bool stored);
  // Stored when the instance's member function answers true.
  template <class B>
  PropBuilder& Stored(bool (B::*fn)() const) {
    info_.storedFn_ = [fn](const TObject* o) { return (static_cast<const B*>(o)->*fn)(); };
    return *this;
  }
  // Default of an ordinal property (an integer, enumeration value, Boolean, char or SetOf).
  template <class V>
  PropBuilder& Default(V value) {
    return SetDefault(detail::OrdinalOf<V>(value));
  }
  PropBuilder& NoDefault();
  // Another type of the same value category (a date-time for a double, a named integer type, ...).
  PropBuilder& Type(const TypeInfo* type);
  PropBuilder& AsDateTime();

 private:
  PropBuilder& SetDefault(int64_t value);
  PropInfo& info_;
};

// Collects the declarations of one class on top of its parent's list.
class PublishContext {
 public:
  PublishContext(const TClass* cls, PropertyList& list) : class_(cls), list_(list) {}
  PropBuilder Add(std::string_view name, const TypeInfo* type, std::shared_ptr<const detail::PropAccess> access);
  PropBuilder Republish(std::string_view name);
  void AddMethod(std::string_view name, MethodCode code, const TypeInfo* signature);
  void AddField(std::string_view name, const TypeInfo* type, std::function<TObject*(const TObject*)> get,
                std::function<void(TObject*, TObject*)> set);

 private:
  PropInfo& Place(std::unique_ptr<PropInfo> info);
  const TClass* class_;
  PropertyList& list_;
};

// What a class's Publish function receives. B is C or an ancestor of C that holds the member.
template <class C>
class Publisher {
 public:
  explicit Publisher(PublishContext& context) : context_(context) {}

  // A property read and written through a data member.
  template <class B, class V>
  PropBuilder Property(std::string_view name, V B::*field) {
    static_assert(std::is_base_of_v<B, C>);
    return Add<std::remove_cv_t<V>>(name, field, field);
  }
  // A property with a getter (member function or data member) and a setter (member function taking the value,
  // data member, or nullptr for none).
  template <class G, class S>
  PropBuilder Property(std::string_view name, G getter, S setter) {
    using V = typename detail::GetterValue<G>::Type;
    return Add<V>(name, getter, setter);
  }
  template <class G>
  PropBuilder ReadOnly(std::string_view name, G getter) {
    return Property(name, getter, nullptr);
  }
  // A property of a kind the layer declares but does not reach (interface, array, record).
  PropBuilder Declared(std::string_view name, const TypeInfo* type, bool hasSetter = true) {
    return context_.Add(name, type, std::make_shared<detail::NoAccess>(true, hasSetter));
  }
  PropBuilder Republish(std::string_view name) { return context_.Republish(name); }

  // A published method, found by name for event properties.
  template <auto M>
  void Method(std::string_view name) {
    using Traits = detail::MemberTraits<decltype(M)>;
    static_assert(std::is_base_of_v<typename Traits::Class, C>);
    using Event = typename detail::EventOfMember<decltype(M)>::Type;
    context_.AddMethod(name, Event::template CodeOf<M>(), TypeInfoOf<Event>());
  }

  // A published field: a data member pointing to an object of a class of the layer.
  template <class B, class T>
  void Field(std::string_view name, T* B::*member) {
    static_assert(std::is_base_of_v<B, C> && std::is_base_of_v<TObject, T>);
    context_.AddField(
        name, TypeInfoOf<T*>(), [member](const TObject* o) -> TObject* { return static_cast<const B*>(o)->*member; },
        [member](TObject* o, TObject* v) { static_cast<B*>(o)->*member = static_cast<T*>(v); });
  }

 private:
  template <class V, class G, class S>
  PropBuilder Add(std::string_view name, G getter, S setter) {
    if constexpr (!std::is_null_pointer_v<S> && std::is_member_function_pointer_v<S>) {
      static_assert(std::is_base_of_v<typename detail::MemberTraits<S>::Class, C>);
    }
    static_assert(std::is_base_of_v<typename detail::MemberTraits<G>::Class, C>);
    return context_.Add(name, TypeInfoOf<V>(), std::make_shared<detail::MemberAccess<V, G, S>>(getter, setter));
  }
  PublishContext& context_;
};

template <class Self>
void detail::PublishAdapter(PublishContext& context) {
  Publisher<Self> publisher(context);
  Self::Publish(publisher);
}

// Copies the property's value from `source` to `dest` by its value kind: ordinals, floats (exactly), texts,
// methods and variants; for an object value, the object that `dest` holds is assigned from the one `source` holds
// when both are persistent objects (EConvertError of that assignment is swallowed). Other kinds copy nothing.
void CopyPropertyValue(const PropInfo* p, const TObject* source, TObject* dest);
// True when the ordinal (Int64 included) or text values differ (texts case-sensitively). Floats, methods,
// variants and objects are not compared here: false.
bool PlainValuesDiffer(const PropInfo* p, const TObject* a, const TObject* b);

using detail::FieldLayout;
using detail::FieldStorage;

// The published property of that name of the object's class, or null.
const PropInfo* FindProperty(const TObject* instance, std::string_view name);
const PropInfo* FindProperty(const TClass* cls, std::string_view name);

// Frees the property lists built so far; each class builds its list again on its next use. Only while nothing
// holds a property of them (ReleaseClassPlatform, component.h, drops the fix-ups first).
void ReleasePropertyLists();

}  // namespace classes
