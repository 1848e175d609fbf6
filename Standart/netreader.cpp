/*
 * Fills an object, or makes one, from two parts read side by side: property names from struc_ and
 * values from the data stream. ReadTop picks the method by the object's kind; ReadProperties pairs
 * names with values, and values that are objects or collections lead back into it. Both positions
 * must stay in step, so a value nobody takes is still passed over. Items of a collection share one
 * run of names, so strucPos_ is rewound for each, and PropCache keeps the descriptors. level_
 * tells which end marker closes an object, and plainForm_ switches to names held in the data.
 */
#include "Standart/netreader.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "Standart/autocreate.h"
#include "Standart/comprwerror.h"
#include "Standart/sortcoll.h"
#include "platform/classes/collection.h"
#include "platform/classes/component.h"
#include "platform/classes/registry.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/rtlconsts.h"

namespace standart {

using classes::PropInfo;
using classes::PropValueKind;
using classes::TPersistent;

namespace {

// Divides a time given in milliseconds into days: 43200000 / 86400000 = 0.5, half a day.
constexpr double kMillisecondsPerDay = 86400000;

// tagInt64 is left out on purpose of the caller's choice: the date branch tests for it separately,
// and an item id is read with ReadInteger.
bool IsIntegerTag(classes::TValueTag tag) {
  return tag == classes::tagInt8 || tag == classes::tagInt16 || tag == classes::tagInt32;
}

// The bytes of a stream that holds them all in memory, or null.
const uint8_t* MemoryOf(rtl::TStream& stream) {
  // Any other stream type gives null, and the caller then copies the bytes.
  if (auto* view = dynamic_cast<rtl::TViewStream*>(&stream)) return view->Memory();
  if (auto* memory = dynamic_cast<rtl::TMemoryStream*>(&stream)) return memory->Memory();
  return nullptr;
}

}  // namespace

TNetReader::TNetReader(rtl::TStream& data, std::string struc) : TReader(data), struc_(std::move(struc)) {}

TNetReader::~TNetReader() = default;

// --- Struc part ---

void TNetReader::StrucToEndOfLevel() {
  for (;;) {
    // Names are stepped over by their length, so a zero or a level number inside a name is not
    // mistaken for a marker. A marker is 0 and then a level: at level 1 the bytes 0 2 0 1 pass the
    // marker of level 2 and stop after that of level 1.
    const uint8_t n = StrucByte();
    if (n != 0) {
      StrucSkip(n);
    } else if (StrucByte() == level_) {
      return;
    }
  }
}

std::string_view TNetReader::ReadStrucName(std::string& scratch) {
  if (plainForm_) return ReadStrView(scratch);
  const uint8_t length = StrucByte();
  // Compared by subtraction because strucPos_ does not pass the size, so the difference cannot
  // wrap. The view returned points into scratch and lasts until scratch is filled again.
  if (struc_.size() - strucPos_ < length) ReadError();
  scratch.assign(struc_, strucPos_, length);
  strucPos_ += length;
  return scratch;
}

// --- Objects ---

TPersistent* TNetReader::ReadTop(TPersistent* object) {
  Nesting nested(*this);  // objects read inside values of other objects count too
  level_ = 1;
  plainForm_ = false;
  // Copied out of nameScratch_, which the names read later overwrite.
  const std::string className(ReadStrucName(nameScratch_));
  if (object) {
    // The class name read is not compared with the object's class.
    if (auto* component = classes::As<classes::TComponent>(object)) {
      ReadComponentTree(component);
    } else if (auto* sorted = classes::As<TSortCollection>(object)) {
      // ReadSortCollection expects this tag to be consumed already, while ReadCollection reads it
      // itself.
      ReadValue();  // tagCollection
      ReadSortCollection(sorted, nullptr);
    } else if (auto* item = classes::As<TIdentItem>(object)) {
      ReadKeyedItem(item, nullptr, nullptr);
    } else {
      ReadProperties(object, nullptr);
    }
    return object;
  }
  const classes::TClass* cls = classes::GetClass(className);
  if (!cls) CompRWError(kCanNotCreateObject, {className});
  if (cls->InheritsFrom(classes::TComponent::StaticClass())) return ReadComponentTree(nullptr);
  if (cls->InheritsFrom(TSortCollection::StaticClass())) {
    // Owned here until release, so that an exception while reading frees the new object.
    std::unique_ptr<TSortCollection> made(static_cast<TSortCollection*>(cls->Create()));
    ReadValue();  // tagCollection
    ReadSortCollection(made.get(), nullptr);
    return made.release();
  }
  if (const auto* itemClass = classes::ClassAs<TIdentItem>(cls)) return ReadKeyedItem(nullptr, itemClass, nullptr);
  // A persistent object that can be made from its class alone (the typed-value storage): made and filled, so that
  // what a stored value holds can be read back.
  if (cls->InheritsFrom(tAutoCreatePersistent::StaticClass())) {
    std::unique_ptr<TPersistent> made(static_cast<TPersistent*>(cls->Create()));
    ReadProperties(made.get(), nullptr);
    return made.release();
  }
  CompRWError(kCanNotCreateObject, {cls->ClassName()});
  return nullptr;
}

classes::TComponent* TNetReader::ReadPlainTree(classes::TComponent* component) {
  Nesting nested(*this);
  level_ = 1;
  // With this set, names come from the data and level_ stays as it is; the struc part is not
  // consulted.
  plainForm_ = true;
  return ReadComponentTree(component);
}

void TNetReader::ReadProperties(TPersistent* instance, PropCache* cache) {
  // Even with nothing to fill, the names and values have to be consumed, or the next object would
  // start in the wrong place.
  if (!instance) {
    SkipProperties();
    return;
  }
  if (plainForm_) {
    while (!EndOfList()) ReadProperty(instance);
    ReadValue();
    return;
  }
  // A cache serves the objects of one class; one of another class (an item merged into a sorted collection)
  // resolves its names itself.
  const classes::TClass* instanceClass = instance->ClassType();
  // Only this call goes without the cache; its entries stay for the next object of their own
  // class.
  if (cache && cache->Class && cache->Class != instanceClass) cache = nullptr;
  if (cache && cache->Complete) {
    // A later object whose names are exactly those the first one resolved, and then its end marker: the same
    // schema position of a collection's items, or the same names of the components of one class in a tree.
    const std::string& names = cache->Names;
    const size_t start = strucPos_;
    const size_t end = start + names.size();
    // FollowedAt spares the comparison for a collection's later items, which start at the same
    // schema position. Otherwise, with 12 bytes of Names and start 40, bytes 40 to 51 are
    // compared, byte 52 must be 0 and byte 53 the level, and strucPos_ ends at 54. The size test
    // comes first so that neither marker byte is read past the end.
    if (cache->FollowedAt == start || (end + 2 <= struc_.size() && struc_.compare(start, names.size(), names) == 0 &&
                                       struc_[end] == 0 && static_cast<uint8_t>(struc_[end + 1]) == level_)) {
      cache->FollowedAt = start;
      ReadCachedProperties(instance, *cache, start);
      // Set outright, because the values moved from the buffer leave strucPos_ untouched and the
      // one-by-one path moves it about.
      strucPos_ = end + 2;
      return;
    }
    cache = nullptr;  // other names: resolved one by one
  }
  if (cache) cache->Class = instanceClass;
  const size_t start = strucPos_;
  // True for the first object to use the cache. If that one breaks off by an exception after some
  // entries, later objects use those entries but do not mark the cache complete.
  const bool filling = cache && cache->Entries.empty();
  for (size_t i = 0;; ++i) {
    // Offset of the length byte, not of the name's text: after a first name of 2 characters, whose
    // value takes nothing from the struc, the second entry has offset 3.
    const size_t nameAt = strucPos_ - start;
    const uint8_t length = StrucByte();
    if (length == 0) {
      // Unlike the skipping loops, this one accepts no marker of another level: it would mean that
      // a nested value left part of its struc unread.
      if (StrucByte() != level_) CompRWAssert(__LINE__);
      if (filling) {
        // Empty entries count as not in place, and one entry that is unresolved, dotted or General
        // sends the whole object down the one-by-one path.
        cache->AllInPlace = !cache->Entries.empty();
        for (const PropCache::Entry& entry : cache->Entries) {
          if (!entry.Prop || entry.Op == FieldOp::General || !entry.Path.empty()) cache->AllInPlace = false;
        }
        // The last 2 bytes read are the end marker, zero and level, which are checked separately
        // for each later object.
        cache->Names.assign(struc_, start, strucPos_ - 2 - start);
        cache->Complete = true;
      }
      return;
    }
    if (cache && i < cache->Entries.size() && cache->Entries[i].Prop && cache->Entries[i].Path.empty()) {
      // The name is passed over without a comparison: the index alone selects the entry. This
      // rests on the objects sharing the cache having the same names in the same order, as items
      // rewound to one schema do.
      StrucSkip(length);
      ReadCachedProperty(instance, cache->Entries[i]);
      continue;
    }
    // Gives the length byte back, since ReadStrucName reads it again.
    --strucPos_;
    if (!cache) {
      ReadProperty(instance);
      continue;
    }
    Resolved found;
    const PropInfo* p = ReadProperty(instance, &found);
    if (cache->Entries.size() == i) {
      PropCache::Entry entry{p, {}, FieldOp::General, static_cast<uint32_t>(nameAt), std::move(found.path)};
      // The layout is taken from the holder, which for a dotted name is not the instance. Without
      // a layout the entry stays General and its value goes through the property's accessors.
      if (p && p->FieldOf(found.holder, entry.Field)) entry.Op = FieldOpOf(p, entry.Field);
      cache->Entries.push_back(std::move(entry));
    } else if (i < cache->Entries.size() && cache->Entries[i].Prop != p) {
      CompRWAssert(__LINE__);
    }
  }
}

void TNetReader::ReadCachedProperties(TPersistent* instance, const PropCache& cache, size_t start) {
  const std::vector<PropCache::Entry>& entries = cache.Entries;
  if (!cache.AllInPlace) {
    for (const PropCache::Entry& entry : entries) {
      strucPos_ = start + entry.NameAt;  // what a value of a collection reads of the struc follows its name
      // A dotted name, through objects of the classes the first object held.
      TPersistent* holder = entry.Path.empty() ? instance : Follow(instance, entry.Path);
      if (!entry.Prop || !holder) {
        // strucPos_ stands on the entry's length byte here, so ReadProperty can read the name from
        // its start.
        ReadProperty(instance);  // a declared or unknown name, or other objects on the way: resolved again
        continue;
      }
      // The 1 is the length byte itself; the name's text follows it.
      StrucSkip(1 + static_cast<uint8_t>(struc_[strucPos_]));
      ReadCachedProperty(holder, entry);
    }
    return;
  }
  const PropCache::Entry* inPlace = nullptr;  // the entry being moved in place, for the error's text
  try {
    // Straight from the buffer while the values lie whole in it in their usual forms; the others one by one.
    for (size_t i = ReadFieldsInPlace(instance, entries, 0); i < entries.size();
         i = ReadFieldsInPlace(instance, entries, i + 1)) {
      // Reached for an entry that the buffer loop left alone, for example a value cut by the
      // buffer's end. With 5 entries and such a value at index 2, the loop returns 2, this body
      // reads that value through the stream calls, and the loop goes on from 3.
      const PropCache::Entry& entry = entries[i];
      inPlace = &entry;
      if (ReadIntoField(instance, entry)) continue;
      // ReadKnownProperty adds the property's name to an error itself; leaving inPlace set would
      // add it twice.
      inPlace = nullptr;
      ReadKnownProperty(instance, entry.Prop, true);
    }
  } catch (const classes::EFilerLimit&) {
    throw;  // reported once, not once per enclosing property
  } catch (const rtl::Exception& e) {
    if (inPlace) CompRWError(kPropertyReadError, {inPlace->Prop->Name(), instance->ClassName(), e.Message()});
    throw;
  }
}

// Precondition: the entries are in place ones, as AllInPlace ensures, because the last branch
// treats whatever operation remains as an integer. The position moves past whole values only, so
// the value that stops the loop is still unread, tag included.
size_t TNetReader::ReadFieldsInPlace(TPersistent* instance, const std::vector<PropCache::Entry>& entries,
                                     size_t from) {
  // Through local pointers: the compiler cannot keep the buffer position in a register across byte stores.
  const PropCache::Entry* const list = entries.data();
  const size_t count = entries.size();
  const uint8_t* at = buffer_ + bufPos_;
  const uint8_t* const end = buffer_ + bufEnd_;
  size_t i = from;
  for (; i < count; ++i) {
    const PropCache::Entry& e = list[i];
    const FieldOp op = e.Op;
    int32_t value;
    if (op == FieldOp::Int32 || op == FieldOp::UInt32) {  // the common case first, without a jump table
      // 5 bytes are the tag and the widest integer taken here, 4 bytes. The same amount is asked
      // for shorter ones, so an 8-bit value close to the buffer's end is left to the caller.
      if (end - at < 5 || !TakeInteger(at, value)) break;
      *FieldAt<uint32_t>(instance, e.Field) = static_cast<uint32_t>(value);
    } else if (op == FieldOp::ShortText || op == FieldOp::Text) {
      // A short string is its tag, a length byte and the text: with length 3 the text starts at
      // offset 2 and the next value at offset 5. The long form, tagLString, is left to
      // ReadIntoField.
      if (end - at < 2 || at[0] != classes::tagString) break;
      const uint8_t length = at[1];
      if (end - at - 2 < length) break;
      const std::string_view text(reinterpret_cast<const char*>(at + 2), length);
      if (op == FieldOp::Text) {
        StoreText(instance, e.Field, text);
      } else {
        StoreShortText(instance, e.Field, text);
      }
      at += 2 + length;
    } else if (op == FieldOp::Boolean) {
      if (at == end) break;
      const uint8_t tag = at[0];
      if (tag == classes::tagTrue || tag == classes::tagFalse) {
        *FieldAt<uint8_t>(instance, e.Field) = tag == classes::tagTrue;
        ++at;
      } else {
        // The integer is cut to a byte before the test, as in ReadIntoField, so 256 gives false
        // and 257 gives true.
        if (end - at < 5 || !TakeInteger(at, value)) break;
        *FieldAt<uint8_t>(instance, e.Field) = static_cast<uint8_t>(value) != 0;
      }
    } else {
      if (end - at < 5 || !TakeInteger(at, value)) break;
      StoreInteger(instance, op, e.Field, value);
    }
  }
  // bufPos_ is brought up to date before returning, since the caller continues with calls that
  // read from it.
  bufPos_ = static_cast<int32_t>(at - buffer_);
  return i;
}

// Walks a dotted name object by object: for "A.Size" it finds A in the instance, moves to the
// object it holds, and looks up Size there. If a segment on the way is not a property holding an
// object, the value is skipped and null returned.
const PropInfo* TNetReader::ReadProperty(TPersistent* instance, Resolved* resolved) {
  const std::string_view name = ReadStrucName(nameScratch_);
  TPersistent* current = instance;
  size_t start = 0;
  for (size_t dot = name.find('.'); dot != std::string_view::npos; dot = name.find('.', start)) {
    const PropInfo* p = classes::FindProperty(current, name.substr(start, dot - start));
    TPersistent* next =
        p && p->Kind() == classes::TypeKind::Class ? classes::As<TPersistent>(p->GetObject(current)) : nullptr;
    if (!next) {
      SkipValue();
      return nullptr;
    }
    if (resolved) resolved->path.push_back({p, next->ClassType()});
    current = next;
    start = dot + 1;
  }
  // A copy is needed because values read below reuse nameScratch_, into which name may point.
  pendingName_.assign(name.substr(start));
  if (const PropInfo* p = classes::FindProperty(current, pendingName_)) {
    // Cleared before the value is read, so that a hook of a nested object cannot take this name
    // for its own.
    pendingName_.clear();
    if (resolved) resolved->holder = current;
    ReadKnownProperty(current, p, false);
    return p;
  }
  // The object calls back DeclareProperty or DeclareBinaryProperty, and the one whose name matches
  // clears pendingName_ and reads the value. A name still set afterwards means that the value is
  // unread.
  current->DeclareProperties(this);
  if (!pendingName_.empty()) {
    pendingName_.clear();
    SkipValue();  // nobody took the value
  }
  return nullptr;
}

TPersistent* TNetReader::Follow(TPersistent* instance, const std::vector<PropCache::Hop>& path) {
  TPersistent* current = instance;
  for (const PropCache::Hop& hop : path) {
    auto* next = classes::As<TPersistent>(hop.Prop->GetObject(current));
    // A descriptor belongs to the class it was found in, so another class on the way makes the
    // cached path useless; the caller then resolves the name again.
    if (!next || next->ClassType() != hop.Class) return nullptr;
    current = next;
  }
  return current;
}

// Object values take the virtual ReadPropertyValue, which a derived reader can override; other
// kinds go straight to ReadValueInto. The catch for EFilerLimit has to stand first, or the general
// one would wrap it at each enclosing property.
void TNetReader::ReadKnownProperty(TPersistent* instance, const PropInfo* p, bool trusted) {
  try {
    if (p->ValueKind() == PropValueKind::Object) {
      ReadPropertyValue(instance, p);
    } else {
      ReadValueInto(instance, p, trusted);
    }
  } catch (const classes::EFilerLimit&) {
    throw;  // reported once, not once per enclosing property
  } catch (const rtl::Exception& e) {
    CompRWError(kPropertyReadError, {p->Name(), instance->ClassName(), e.Message()});
    throw;
  }
}

void TNetReader::ReadPropertyValue(TPersistent* instance, const PropInfo* p) { ReadValueInto(instance, p, false); }

void TNetReader::ReadCachedProperty(TPersistent* instance, const PropCache::Entry& entry) {
  bool done;
  try {
    done = ReadIntoField(instance, entry);
  } catch (const classes::EFilerLimit&) {
    throw;
  } catch (const rtl::Exception& e) {
    CompRWError(kPropertyReadError, {entry.Prop->Name(), instance->ClassName(), e.Message()});
    throw;
  }
  // Outside the try, because ReadKnownProperty wraps its own errors. When ReadIntoField declines,
  // it has only looked at the tag, so the value is still whole.
  if (!done) ReadKnownProperty(instance, entry.Prop, true);
}

void TNetReader::ReadValueInto(TPersistent* instance, const PropInfo* p, bool trusted) {
  // Objects are exempt from the setter test: a list or a collection is read into the object the
  // property already holds.
  const PropValueKind kind = p->ValueKind();
  // A value this class cannot take (no setter, or a kind that does not travel) is passed over, so that the data
  // part stays in step with the struc part.
  if (kind == PropValueKind::None || kind == PropValueKind::WideChar ||
      (!p->HasSetter() && kind != PropValueKind::Object)) {
    SkipValue();
    return;
  }
  // The setters, without the class check where the caller made sure of the instance's class.
  const auto setOrdinal = [&](int64_t v) {
    trusted ? p->Access().SetOrdinal(instance, v, p->PropType()) : p->SetOrdinal(instance, v);
  };
  switch (kind) {
    case PropValueKind::Integer:
      // An integer may be given as a named constant, which the property's type translates; a name
      // it does not know raises an error.
      if (NextValue() == classes::tagIdent) {
        ReadValue();
        const std::string_view ident = ReadStrView(textScratch_);
        int64_t value = 0;
        if (!p->PropType()->IdentToInt(ident, value)) {
          throw rtl::EReadError(rtl::Format("Invalid integer ident %s", {ident}));
        }
        setOrdinal(value);
      } else {
        setOrdinal(ReadInteger());
      }
      break;
    case PropValueKind::Char:
      if (NextValue() == classes::tagString) {
        // Through uint8_t, so that a character such as 0xE9 becomes ordinal 233 and not -23 where
        // char is signed.
        setOrdinal(static_cast<uint8_t>(ReadChar()));
      } else {
        setOrdinal(ReadInteger());
      }
      break;
    case PropValueKind::Enumeration: {
      const classes::TValueTag tag = NextValue();
      if (tag == classes::tagIdent || tag == classes::tagFalse || tag == classes::tagTrue) {
        ReadValue();
        // The two Boolean tags carry no text, so their names are supplied here; only tagIdent has
        // a string to read.
        const std::string_view ident = tag == classes::tagIdent  ? ReadStrView(textScratch_)
                                       : tag == classes::tagTrue ? std::string_view("True")
                                                                 : std::string_view("False");
        const int64_t value = p->PropType()->EnumValue(ident);
        if (value < 0) throw rtl::EReadError(rtl::Format("Invalid enum value %s", {ident}));
        setOrdinal(value);
      } else {
        setOrdinal(ReadInteger());  // the ordinal, also beyond the names
      }
      break;
    }
    case PropValueKind::Set:
      if (NextValue() == classes::tagSet) {
        setOrdinal(ReadSet(p->PropType()->elementType));
      } else {
        // Widened without a sign: a set with just bit 31 arrives as -2147483648 and is passed on
        // as 2147483648, with no higher bits set.
        setOrdinal(static_cast<uint32_t>(ReadInteger()));
      }
      break;
    case PropValueKind::Int64: setOrdinal(ReadInteger64()); break;
    case PropValueKind::DateTime: {
      const classes::TValueTag tag = NextValue();
      if (IsIntegerTag(tag) || tag == classes::tagInt64) {
        // An integer is a count of milliseconds: 129600000 becomes 1.5 days. An extended value is
        // stored as it is, without the division.
        p->SetFloat(instance, static_cast<double>(ReadInteger64()) / kMillisecondsPerDay);
      } else if (tag == classes::tagExtended) {
        p->SetExtended(instance, ReadFloat());
      } else {
        p->SetFloat(instance, ReadInteger());
      }
      break;
    }
    case PropValueKind::Float:
      if (NextValue() == classes::tagExtended) {
        p->SetExtended(instance, ReadFloat());
      } else {
        // A whole number is accepted for a floating property and converted as the ratio n to 1.
        p->SetExtended(instance, rtl::Float80::FromRatio(ReadInteger(), 1));
      }
      break;
    case PropValueKind::Text:
      if (trusted) {
        p->Access().SetTextView(instance, ReadStringView(textScratch_));
      } else {
        p->SetTextView(instance, ReadStringView(textScratch_));
      }
      break;
    case PropValueKind::WideText: p->SetText(instance, ReadString()); break;
    case PropValueKind::Method: {
      if (NextValue() == classes::tagNil) {
        ReadValue();
        p->SetMethod(instance, classes::TMethod{});
        break;
      }
      const rtl::AnsiString name = ReadIdent();
      // Bound through the root's class; outside a tree to the instance itself when its class publishes it.
      classes::TObject* target = Root() ? static_cast<classes::TObject*>(Root()) : instance;
      // Looked up by name and by the property's method type, so a method of that name with another
      // signature is not bound.
      const classes::MethodInfo* method = target->ClassType()->Properties().FindMethod(name.View(), p->PropType());
      if (!method) InvalidValue();
      p->SetMethod(instance, classes::TMethod{method->code, target});
      break;
    }
    case PropValueKind::Variant: p->SetVariant(instance, ReadVariant()); break;
    case PropValueKind::Object: ReadObjectProperty(instance, p); break;
    // Turned away at the top of the method; listed to keep the switch complete.
    case PropValueKind::WideChar:
    case PropValueKind::None: break;
  }
}

void TNetReader::ReadObjectProperty(TPersistent* instance, const PropInfo* p) {
  switch (NextValue()) {
    case classes::tagList: {
      // Plain form: names inline in the data part, into the object the property holds.
      Nesting nested(*this);
      // Restored on an exception as well. The struc part does not move while the nested names are
      // inline, so reading resumes there where it stopped.
      rtl::Finally restore([this, kept = plainForm_] { plainForm_ = kept; });
      plainForm_ = true;
      ReadValue();
      ReadProperties(classes::As<TPersistent>(p->GetObject(instance)), nullptr);
      break;
    }
    case classes::tagNil:
      ReadValue();
      p->SetObject(instance, nullptr);
      break;
    case classes::tagCollection: {
      classes::TObject* value = p->GetObject(instance);
      if (auto* collection = classes::As<classes::TCollection>(value)) {
        // The collection's names in the struc close with markers one level deeper; level_ returns
        // to its old value when lower goes out of scope.
        auto lower = LevelDown();
        ReadCollection(collection);
      } else if (auto* sorted = classes::As<TSortCollection>(value)) {
        ReadValue();
        auto lower = LevelDown();
        ReadSortCollection(sorted, instance);
      } else {
        SkipValue();
      }
      break;
    }
    default: ReadComponentProperty(instance, p); break;
  }
}

void TNetReader::ReadCollection(classes::TCollection* collection) {
  Nesting nested(*this);
  ReadValue();  // tagCollection
  size_t schema = 0;
  PropCache cache;
  if (!plainForm_) {
    StrucToEndOfLevel();  // a collection writes no properties of its own
    // The item names start here, once for the whole collection.
    schema = strucPos_;
  }
  collection->BeginUpdate();
  try {
    // Items already present are not kept or merged, unlike in ReadSortCollection.
    collection->Clear();
    int items = 0;
    while (!EndOfList()) {
      // Each item reads the same names again: with the schema at 20 and its marker ending at 30,
      // each goes from 20 to 30, which leaves the position right after the last one.
      if (!plainForm_) strucPos_ = schema;
      ReadListBegin();
      ReadProperties(collection->Add(), plainForm_ ? nullptr : &cache);
      ++items;
    }
    ReadValue();
    // Without items nothing has moved past the item names, so they are passed here; otherwise the
    // enclosing object would take them for its own.
    if (items == 0 && !plainForm_) StrucToEndOfLevel();
  } catch (...) {
    collection->EndUpdate();
    throw;
  }
  collection->EndUpdate();
}

// The caller has consumed tagCollection and set level_. Once BeingRead is set, EndLoad is called
// on both ways out, also after an exception.
void TNetReader::ReadSortCollection(TSortCollection* collection, classes::TObject* owner) {
  Nesting nested(*this);
  collection->BeingRead = true;
  try {
    const bool accept = collection->Duplicates() == dmAccept;
    // Merging (ignore and reject modes): the ids present, ascending, and whether the stream named them.
    struct Known {
      int32_t id;
      bool read;
    };
    std::vector<Known> known;
    if (accept) {
      collection->FreeAll();
    } else {
      known.reserve(static_cast<size_t>(collection->Count()));
      // The binary search below needs this order, so the collection has to hold its items by
      // ascending id.
      for (int32_t i = 0; i < collection->Count(); ++i) known.push_back({collection->GetItem(i)->GetId(), false});
    }
    // The collection's own properties come before the item names, so the schema position is known
    // only after them.
    ReadProperties(collection, nullptr);
    const size_t schema = strucPos_;
    PropCache cache;
    int32_t count = 0;
    rtl::AnsiString failure;  // why the first item could not be made (only the first one's is reported)
    while (!EndOfList()) {
      if (!plainForm_) strucPos_ = schema;
      const int32_t id = ReadInteger();
      TIdentItem* item = nullptr;
      bool isNew = false;
      try {
        if (!accept) {
          auto it =
              std::lower_bound(known.begin(), known.end(), id, [](const Known& k, int32_t key) { return k.id < key; });
          if (it != known.end() && it->id == id) {
            // Marked as soon as the id is met, whatever becomes of its values, so the item is not
            // deleted at the end.
            it->read = true;
            item = collection->ItemById(id);
          }
        }
        if (!item) {
          item = collection->CreateItem(id, owner);
          isNew = item != nullptr;
        }
      } catch (const rtl::Exception& e) {
        failure = e.Message();
        item = nullptr;
        isNew = false;
      }
      // A null item is an error just for the first one, and then only if the collection does not
      // allow skipping. Later ones are passed over by ReadItemBody, and they still count.
      if (!item && count == 0 && !collection->CanSkip()) {
        CompRWError(kCanNotCreateItem, {id, collection->GetCollectionName(), failure});
      }
      ReadListBegin();
      ReadItemBody(collection, item, isNew, &cache);
      ++count;
    }
    ReadValue();
    if (count == 0 && !plainForm_) StrucToEndOfLevel();
    // Done after the whole list was read, so an exception before this deletes nothing. With 3, 5
    // and 9 present and 5 and 7 in the stream, 5 is filled, 7 is created, and 9 and then 3 are
    // deleted.
    for (auto it = known.rbegin(); it != known.rend(); ++it) {
      if (!it->read) collection->DeleteById(it->id);
    }
  } catch (...) {
    collection->EndLoad();
    throw;
  }
  collection->EndLoad();
}

void TNetReader::ReadItemBody(TSortCollection* collection, TIdentItem* item, bool isNew, PropCache* cache) {
  // The item is tested again after Accept, so a null left by that call leads to skipping too.
  // Without a collection there is no hook to ask.
  if (collection && (!item || !collection->Accept(item, kAcceptRead) || !item)) {
    SkipProperties();
    return;
  }
  bool propertiesRead = false;
  try {
    ReadProperties(item, cache);
    propertiesRead = true;
    if (collection) collection->ItemRead(item, isNew);
  } catch (const classes::EFilerLimit&) {
    throw;  // no item hook takes a bound of the stream
  } catch (const rtl::Exception&) {
    if (!collection) throw;
    // Starts as true, so the error goes on unless the hook clears it.
    bool reraise = true;
    collection->ItemError(item, isNew, reraise);
    if (reraise) throw;
    // If ItemRead raised, the values are already consumed, and skipping again would eat into what
    // follows this item.
    if (!propertiesRead) SkipProperties();
  }
}

// A single item is laid out like a collection holding just that item: tag, end of its own
// properties, id, list, end. For a given item the id is read to get past it but neither compared
// nor stored.
TIdentItem* TNetReader::ReadKeyedItem(TIdentItem* item, const TIdentItemClass* itemClass, classes::TObject* owner) {
  ReadValue();  // tagCollection
  StrucToEndOfLevel();
  const int32_t id = ReadInteger();
  std::unique_ptr<TIdentItem> made;
  TSortCollection* collection = nullptr;
  if (item) {
    // A given item uses the hooks of the collection it belongs to; a new one has none, so its
    // errors go straight to the caller.
    collection = item->GetCollection();
  } else {
    made.reset(itemClass->CreateWithId(id, owner));
    item = made.get();
  }
  ReadListBegin();
  ReadItemBody(collection, item, made != nullptr, nullptr);
  ReadListEnd();
  // Ownership passes to the caller only now; until here an exception frees a new item. For a given
  // item made is empty and this does nothing.
  made.release();
  return item;
}

// --- Skipping ---

void TNetReader::SkipProperties() {
  if (plainForm_) {
    SkipNamedValues();
    return;
  }
  for (;;) {
    // One name entry stands for one value in the data, so the two are passed over in pairs.
    const uint8_t length = StrucByte();
    if (length != 0) {
      StrucSkip(length);
      SkipValue();
    } else if (StrucByte() == level_) {
      return;  // end markers of other levels are passed over
    }
  }
}

// Expects the collection's tag to be consumed, and follows the same course as reading: own
// properties, then the item names once, rewound for each item.
void TNetReader::SkipCollection() {
  auto lower = LevelDown();
  if (!plainForm_ || NextValue() >= classes::tagInt8) SkipProperties();  // own properties
  const size_t schema = strucPos_;
  int items = 0;
  while (!EndOfList()) {
    if (!plainForm_) strucPos_ = schema;
    // Items of a sorted collection carry an id before their list, those of a plain one do not.
    if (IsIntegerTag(NextValue())) SkipValue();  // an item id
    SkipBytes(1);                                // tagList
    SkipProperties();
    ++items;
  }
  ReadValue();
  if (items == 0 && !plainForm_) StrucToEndOfLevel();
}

// --- Declared properties ---

void TNetReader::DeclareProperty(std::string_view name, const classes::TReaderProc& reader, const classes::TWriterProc&,
                                 bool) {
  // Whatever the callback reads has its struc entries one level deeper. The level is restored on
  // return, whether or not the name matched.
  auto lower = LevelDown();
  if (!reader || pendingName_.empty() || !rtl::SameText(name, pendingName_)) return;
  pendingName_.clear();
  reader(*this);
}

void TNetReader::DeclareBinaryProperty(std::string_view name, const classes::TStreamProc& reader,
                                       const classes::TStreamProc&, bool) {
  if (!reader || pendingName_.empty() || !rtl::SameText(name, pendingName_)) return;
  pendingName_.clear();
  if (NextValue() != classes::tagBinary) {
    // The value is passed over before the error is raised, so whoever handles it finds the data
    // after this value.
    SkipValue();
    InvalidValue();
  }
  ReadValue();
  const int32_t count = ReadLength32();
  // Checked before memory is set aside, so a length beyond the bytes present fails without a large
  // allocation.
  CheckAvailable(count);
  // Bytes the data stream holds in memory are handed over in place: a value nested in another costs no copy.
  const int64_t at = Position();
  if (const uint8_t* memory = MemoryOf(Stream())) {
    // The position moves on first, so a callback that reads just part of its bytes does not put
    // the data out of step. The view lasts for this call only, and the callback must not keep it.
    SkipBytes(count);
    rtl::TViewStream bytes(std::string_view(reinterpret_cast<const char*>(memory) + at, static_cast<size_t>(count)));
    reader(bytes);
    return;
  }
  rtl::TMemoryStream bytes;
  bytes.SetSize(count);
  Read(bytes.Memory(), count);
  bytes.SetPosition(0);
  reader(bytes);
}

// --- ReadObject ---

TPersistent* ReadObject(TPersistent* object, rtl::TStream* struc, rtl::TStream& data) {
  std::string strucBytes;
  int64_t strucStart = 0;
  if (!struc) {
    int32_t length = 0;
    data.ReadBuffer(&length, 4);
    if (length <= 0) return nullptr;
    // Tested before the string is sized: a length of 10 with 6 bytes left raises an error.
    if (length > data.Size() - data.Position()) throw rtl::EReadError(rtl::consts::kReadError);
    strucBytes.resize(static_cast<size_t>(length));
    data.ReadBuffer(strucBytes.data(), length);
  } else {
    strucStart = struc->Position();
    // A separate struc stream does not state its length, so the rest of it is loaded.
    const int64_t rest = struc->Size() - strucStart;
    if (rest > 0) {
      strucBytes.resize(static_cast<size_t>(rest));
      struc->ReadBuffer(strucBytes.data(), rest);
    }
  }
  TNetReader reader(data, std::move(strucBytes));
  TPersistent* result = reader.ReadTop(object);
  // Gives back what was loaded but not used: from 100, with 40 bytes loaded and 25 consumed, the
  // stream is left at 125. After an exception this is not done.
  if (struc) struc->SetPosition(strucStart + static_cast<int64_t>(reader.StrucPosition()));
  return result;
}

TPersistent* ReadObjectFromText(TPersistent* collection, std::string_view text) {
  rtl::TViewStream stream(text);
  return ReadObject(collection, nullptr, stream);
}

classes::TComponent* ReadComponentStream(classes::TComponent* component, rtl::TStream& data) {
  // The empty struc part is enough because names are inline; an attempt to read from it would
  // raise a read error.
  TNetReader reader(data, std::string());
  return reader.ReadPlainTree(component);
}

}  // namespace standart
