#include "Standart/netwriter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Standart/comprwerror.h"
#include "Standart/sortcoll.h"
#include "platform/classes/collection.h"
#include "platform/classes/component.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/rtlconsts.h"

namespace standart {

using classes::PropInfo;
using classes::PropValueKind;
using classes::TPersistent;
using classes::TValueTag;

namespace {

constexpr double kMillisecondsPerDay = 86400000;
// How far ahead the writer asks for the memory of a sorted collection's items.
constexpr int32_t kItemsAhead = 4;

// A date and time as milliseconds since 30 December 1899, the product truncated toward zero.
int64_t DateTimeToMilliseconds(double days) {
  int64_t ms = 0;
  if (!rtl::Float80::FromDouble(days).ToScaledInt(static_cast<uint32_t>(kMillisecondsPerDay), ms, true)) {
    throw rtl::EWriteError(rtl::consts::kWriteError);
  }
  return ms;
}

}  // namespace

TNetWriter::TNetWriter(rtl::TStream& data, rtl::TStream& struc) : TWriter(data), strucTarget_(&struc) {
  strucStart_ = struc.Position();
  const int64_t rest = struc.Size() - strucStart_;
  if (rest > 0) {
    std::string bytes(static_cast<size_t>(rest), '\0');
    struc.ReadBuffer(bytes.data(), rest);
    struc_.Append(bytes);
    struc.SetPosition(strucStart_);
  }
}

TNetWriter::~TNetWriter() = default;

void TNetWriter::Finish() {
  if (finished_) return;
  finished_ = true;
  FlushBuffer();
  strucTarget_->SetPosition(strucStart_);
  strucTarget_->WriteBuffer(struc_.data(), static_cast<int64_t>(struc_.size()));
  strucTarget_->SetPosition(strucStart_ + static_cast<int64_t>(strucPos_));
}

void TNetWriter::AssignRoot(classes::TComponent* root) {
  TWriter::AssignRoot(root);
  methodRoot_ = root;
}

// --- Struc part ---

void TNetWriter::WriteStrucName(std::string_view name) {
  const size_t length = namePrefix_.size() + name.size();
  if (length > 255) CompRWAssert(__LINE__);
  if (building_) {
    if (strucPos_ == struc_.size()) {  // mostly at the end, where the struc part grows
      struc_.Append(static_cast<char>(length));
      struc_.Append(namePrefix_);
      struc_.Append(name);
    } else {
      std::string entry(1, static_cast<char>(length));
      entry += namePrefix_;
      entry += name;
      struc_.Insert(strucPos_, entry.data(), entry.size());
    }
    strucPos_ += 1 + length;
    return;
  }
  // Following the schema that an earlier item wrote: only the length is compared.
  if (strucPos_ >= struc_.size() || static_cast<uint8_t>(struc_[strucPos_]) != length) CompRWAssert(__LINE__);
  if (struc_.size() - strucPos_ < length + 1) CompRWAssert(__LINE__);
  strucPos_ += length + 1;
}

void TNetWriter::WriteStrucEndSlowly() {
  const char marker[2] = {0, static_cast<char>(level_)};
  if (building_ && strucPos_ == struc_.size()) {
    struc_.Append(marker, 2);
    strucPos_ += 2;
    return;
  }
  if (struc_.size() - strucPos_ < 2 || struc_[strucPos_] != 0) CompRWAssert(__LINE__);
  if (static_cast<uint8_t>(struc_[strucPos_ + 1]) == level_) {
    strucPos_ += 2;
    return;
  }
  // An earlier item ended a schema here at another level: this one's end marker goes in before it.
  if (!building_) CompRWAssert(__LINE__);
  struc_.Insert(strucPos_, marker, 2);
  strucPos_ += 2;
}

void TNetWriter::SkipStrucLevel() {
  if (building_) {
    WriteStrucEnd();
    return;
  }
  for (;;) {
    if (strucPos_ >= struc_.size()) CompRWAssert(__LINE__);
    const auto n = static_cast<uint8_t>(struc_[strucPos_]);
    if (n != 0) {
      strucPos_ += 1 + n;
      continue;
    }
    if (strucPos_ + 1 >= struc_.size()) CompRWAssert(__LINE__);
    const auto level = static_cast<uint8_t>(struc_[strucPos_ + 1]);
    strucPos_ += 2;
    if (level == level_) return;
  }
}

// --- Objects ---

void TNetWriter::WriteTop(TPersistent* object, std::string_view select) {
  Nesting nested(*this);  // objects written inside values of other objects count too, as the reader counts them
  mask_ = MaskOfSelect(select);
  namePrefix_ = {};
  building_ = true;
  WriteStrucName(object->ClassName());
  level_ = 1;
  if (auto* component = classes::As<classes::TComponent>(object)) {
    WriteRootComponent(component);
  } else if (auto* sorted = classes::As<TSortCollection>(object)) {
    WriteSortCollection(sorted);
  } else if (auto* item = classes::As<TIdentItem>(object)) {
    WritePseudoCollection(item);
  } else {
    WriteProperties(object, nullptr);
    WriteStrucEnd();
  }
}

TNetWriter::PropList TNetWriter::SelectedProperties(const TPersistent* object) const {
  PropList list;
  list.Class = object->ClassType();
  list.Prefix = namePrefix_;
  for (const PropInfo* p : list.Class->Properties()) {
    if (!p->HasGetter()) continue;
    if (!p->HasSetter() && p->ValueKind() != PropValueKind::Object) continue;
    if (p->NeverStored()) continue;
    if (mask_ && !IsSelected(mask_.get(), rtl::UpperCase(p->Name()).View())) continue;
    PropList::Entry entry{};
    entry.Prop = p;
    entry.Kind = p->ValueKind();
    entry.Op = FieldOp::General;
    entry.Always = p->AlwaysStored();
    if (p->FieldOf(object, entry.Field)) entry.Op = FieldOpOf(p, entry.Field);
    const size_t length = list.Prefix.size() + p->Name().size();
    entry.NameAt = static_cast<uint32_t>(list.Names.size());
    if (length <= 255) {
      entry.NameSize = static_cast<uint8_t>(1 + length);
      list.Names += static_cast<char>(length);
      list.Names += list.Prefix;
      list.Names += p->Name();
    }
    list.Props.push_back(std::move(entry));
  }
  list.NamesSize = list.Names.size();
  list.Names.append(StrucBytes::kSlack, '\0');
  // Runs of properties always stored and moved in place, from the end.
  for (size_t i = list.Props.size(); i-- > 0;) {
    PropList::Entry& e = list.Props[i];
    if (!e.Always || e.Op == FieldOp::General || !e.NameSize) continue;
    const PropList::Entry* next = i + 1 < list.Props.size() ? &list.Props[i + 1] : nullptr;
    e.Run = 1 + (next ? next->Run : 0);
    e.RunNames = e.NameSize + (next ? next->RunNames : 0);
  }
  list.AllInPlace = list.Prefix.empty();
  for (const PropList::Entry& e : list.Props) {
    if (e.Op == FieldOp::General || !e.Always || !e.NameSize) list.AllInPlace = false;
  }
  return list;
}

void TNetWriter::WriteProperties(TPersistent* object, PropList* shared) {
  if (shared) {
    WriteListedProperties(object, *shared, object->ClassType() == shared->Class);
    return;
  }
  if (!mask_) {
    // Everything selected: the list depends on the class alone, made once per class and write.
    auto [at, made] = unmasked_.try_emplace(object->ClassType());
    if (made) at->second = SelectedProperties(object);
    at->second.FollowedAt = kNowhere;  // where it was followed before says nothing about here
    WriteListedProperties(object, at->second, true);
    return;
  }
  PropList own = SelectedProperties(object);
  WriteListedProperties(object, own, true);
}

void TNetWriter::WriteListedProperties(TPersistent* object, PropList& list, bool trusted) {
  // An item of a collection that follows its schema: the names are the ones the first item wrote.
  if (trusted && list.AllInPlace && !building_ && namePrefix_.empty() &&
      (list.FollowedAt == strucPos_ || struc_.HoldsAt(strucPos_, list.NameEntries()))) {
    list.FollowedAt = strucPos_;
    strucPos_ += list.NamesSize;
    WriteRunInPlace(object, list.Props, 0, list.Props.size());
    object->DeclareProperties(this);
    return;
  }
  if (!list.MadeFor(namePrefix_)) {
    // Another prefix in force than the names were made with: every name through WriteStrucName.
    for (PropList::Entry& e : list.Props) {
      const PropInfo* p = e.Prop;
      if (!e.Always && !p->IsStored(object)) continue;
      if (trusted && e.Op != FieldOp::General) {
        WriteStrucName(p->Name());
        WriteInPlace(object, e);
        continue;
      }
      WriteProperty(object, p, trusted, nullptr, nullptr);
    }
    object->DeclareProperties(this);
    return;
  }
  std::vector<PropList::Entry>& props = list.Props;
  const size_t count = props.size();
  for (size_t i = 0; i < count;) {
    PropList::Entry& e = props[i];
    const PropInfo* p = e.Prop;
    if (trusted && e.Run && building_ && strucPos_ == struc_.size()) {
      // A run at the end of the struc part: its names at once, then its values.
      struc_.AppendPadded(list.Names.data() + e.NameAt, e.RunNames);  // the names are padded
      strucPos_ += e.RunNames;
      const size_t end = i + e.Run;
      WriteRunInPlace(object, props, i, end);
      i = end;
      continue;
    }
    ++i;
    if (!e.Always && !p->IsStored(object)) continue;
    if (trusted && e.Op != FieldOp::General) {
      ListedName(p, list.NameOf(e));
      WriteInPlace(object, e);
      continue;
    }
    if (e.Kind == PropValueKind::Object) {
      if (trusted) {
        WriteListedObject(object, e, list.NameOf(e));
      } else {
        WriteObjectProperty(object, p, false, list.NameOf(e), nullptr);
      }
      continue;
    }
    WriteProperty(object, p, trusted, list.NameOf(e), nullptr);
  }
  object->DeclareProperties(this);
}

size_t TNetWriter::WriteFieldsInPlace(const TPersistent* object, const std::vector<PropList::Entry>& props,
                                      size_t from, size_t to) {
  // Through a local pointer: the compiler cannot keep the buffer position in a register across byte stores.
  const PropList::Entry* const entries = props.data();
  const size_t count = to;
  uint8_t* at = buffer_ + bufPos_;
  uint8_t* const end = buffer_ + kBufferSize;
  size_t i = from;
  for (; i < count; ++i) {
    const PropList::Entry& e = entries[i];
    const FieldOp op = e.Op;
    if (op == FieldOp::Int32 || op == FieldOp::UInt32) {  // the common case first, without a jump table
      if (end - at < 5) break;
      at = PutInteger(at, *FieldAt<int32_t>(object, e.Field));
    } else if (op == FieldOp::ShortText || op == FieldOp::Text) {
      const std::string_view text = op == FieldOp::Text ? LoadText(object, e.Field) : LoadShortText(object, e.Field);
      if (text.size() > 255 || static_cast<size_t>(end - at) < text.size() + 2) break;
      at = PutString(at, text);
    } else if (op == FieldOp::Boolean) {
      if (at == end) break;
      *at++ = *FieldAt<uint8_t>(object, e.Field) ? classes::tagTrue : classes::tagFalse;
    } else {
      if (end - at < 5) break;
      at = PutInteger(at, static_cast<int32_t>(LoadInteger(object, op, e.Field)));
    }
  }
  bufPos_ = static_cast<int32_t>(at - buffer_);
  return i;
}

void TNetWriter::WriteProperty(TPersistent* object, const PropInfo* p, bool trusted, const char* name,
                               PropList::Entry* listed) {
  const auto ordinal = [&] { return trusted ? p->Access().GetOrdinal(object) : p->GetOrdinal(object); };
  switch (p->ValueKind()) {
    case PropValueKind::Integer:
      ListedName(p, name);
      // Unsigned 32-bit values of 2^31 and above travel in the signed 32-bit encoding.
      WriteInteger(static_cast<int32_t>(ordinal()));
      break;
    case PropValueKind::Char:
      ListedName(p, name);
      WriteChar(static_cast<char>(ordinal()));
      break;
    case PropValueKind::Enumeration: {
      ListedName(p, name);
      const int64_t value = ordinal();
      const std::string_view name = p->PropType()->EnumName(value);
      if (name == "True") {
        WriteValue(classes::tagTrue);
      } else if (name == "False") {
        WriteValue(classes::tagFalse);
      } else {
        WriteInteger(static_cast<int32_t>(value));
      }
      break;
    }
    case PropValueKind::Set:
      ListedName(p, name);
      WriteInteger(static_cast<int32_t>(static_cast<uint32_t>(ordinal())));
      break;
    case PropValueKind::Int64:
      ListedName(p, name);
      WriteInteger64(ordinal());
      break;
    case PropValueKind::DateTime: {
      const int64_t ms = DateTimeToMilliseconds(p->GetFloat(object));
      ListedName(p, name);
      WriteInteger64(ms);
      break;
    }
    case PropValueKind::Float:
      ListedName(p, name);
      WriteFloat(p->GetExtended(object));
      break;
    case PropValueKind::Text: {
      ListedName(p, name);
      rtl::AnsiString holder;
      WriteString(trusted ? p->Access().GetTextView(object, holder) : p->GetTextView(object, holder));
      break;
    }
    case PropValueKind::WideText:
      ListedName(p, name);
      WriteString(p->GetText(object).View());
      break;
    case PropValueKind::Method: {
      const classes::TMethod method = trusted ? p->Access().GetMethod(object) : p->GetMethod(object);
      ListedName(p, name);
      if (!method.Assigned()) {
        WriteValue(classes::tagNil);
        break;
      }
      // Named through the root's class; outside a tree through the class of the object the method runs on.
      const classes::TObject* namer = methodRoot_ ? static_cast<const classes::TObject*>(methodRoot_) : method.data;
      WriteIdent(namer ? namer->ClassType()->Properties().MethodName(method.code) : std::string_view());
      break;
    }
    case PropValueKind::Variant: {
      const classes::VariantValue value = p->GetVariant(object);
      if (value.Type() & 0x2000) throw rtl::EWriteError(rtl::consts::kWriteError);  // an array
      ListedName(p, name);
      WriteVariant(value);
      break;
    }
    case PropValueKind::Object: WriteObjectProperty(object, p, trusted, name, listed); break;
    case PropValueKind::WideChar:
    case PropValueKind::None: break;  // neither name nor value
  }
}

TNetWriter::PropList::ValueKind TNetWriter::KindOf(classes::TObject* value) {
  using Kind = PropList::ValueKind;
  if (classes::As<classes::TComponent>(value)) return Kind::Component;
  if (classes::As<classes::TCollection>(value)) return Kind::Collection;
  if (classes::As<TSortCollection>(value)) return Kind::SortCollection;
  if (classes::As<TPersistent>(value)) return Kind::Plain;
  return Kind::Other;
}

void TNetWriter::WriteObjectProperty(TPersistent* object, const PropInfo* p, bool trusted, const char* name,
                                     PropList::Entry* listed) {
  classes::TObject* value = trusted ? p->Access().GetObject(object) : p->GetObject(object);
  if (!value) {
    ListedName(p, name);
    WriteValue(classes::tagNil);
    return;
  }
  WriteObjectValue(p, value, name, listed);
}

void TNetWriter::WriteObjectValue(const PropInfo* p, classes::TObject* value, const char* name,
                                  PropList::Entry* listed) {
  using Kind = PropList::ValueKind;
  Kind kind;
  if (listed) {
    const classes::TClass* cls = value->ClassType();
    if (listed->ValueClass != cls) {
      listed->ValueClass = cls;
      listed->Value = KindOf(value);
    }
    kind = listed->Value;
    PropList* nested = listed->Nested.get();
    if (kind == Kind::Plain && name && !mask_ && nested && nested->Class == cls) {
      // A plain object of the class whose list is kept with the property, under the prefix it was made for.
      const std::string_view keptPrefix = namePrefix_;
      rtl::Finally restore([&] { namePrefix_ = keptPrefix; });
      namePrefix_ = nested->Prefix;
      nested->FollowedAt = kNowhere;
      WriteListedProperties(static_cast<TPersistent*>(value), *nested, true);
      return;
    }
  } else {
    kind = KindOf(value);
  }
  // A reference inside a tree takes no mask.
  if (kind == Kind::Component && root_) {
    WriteComponentProperty(p, static_cast<classes::TComponent*>(value), name);
    return;
  }
  if (kind == Kind::Other) return;
  auto* persistent = static_cast<TPersistent*>(value);
  if (!mask_) {
    WriteNested(p, persistent, kind, name, listed);
    return;
  }
  MaskPtr kept = std::move(mask_);
  rtl::Finally restoreMask([&] { mask_ = std::move(kept); });
  mask_ = SubMask(kept.get(), rtl::UpperCase(p->Name()).View());
  WriteNested(p, persistent, kind, name, nullptr);  // a list made under one mask serves no other
}

void TNetWriter::WriteNested(const PropInfo* p, TPersistent* value, PropList::ValueKind kind, const char* name,
                             PropList::Entry* listed) {
  using Kind = PropList::ValueKind;
  if (kind == Kind::Component) {
    WriteComponentProperty(p, static_cast<classes::TComponent*>(value), name);
  } else if (kind == Kind::Collection) {
    const std::string_view keptPrefix = namePrefix_;
    const bool keptBuilding = building_;
    rtl::Finally restore([&] {
      namePrefix_ = keptPrefix;
      building_ = keptBuilding;
    });
    ListedName(p, name);
    auto lower = LevelDown();
    namePrefix_ = {};
    WriteCollection(static_cast<classes::TCollection*>(value));
  } else if (kind == Kind::SortCollection) {
    StrucName(p->Name());
    auto lower = LevelDown();
    WriteSortCollection(static_cast<TSortCollection*>(value));
  } else {
    const std::string_view keptPrefix = namePrefix_;
    rtl::Finally restore([&] { namePrefix_ = keptPrefix; });
    // Without a mask, under the prefix the list was made for (its made name entry is at hand), the value's list
    // is kept with the property's entry, its prefix made once.
    if (listed && name && !mask_) {
      if (!listed->Nested) {
        std::string prefix(namePrefix_);
        prefix += p->Name();
        prefix += '.';
        namePrefix_ = prefix;
        listed->Nested = std::make_unique<PropList>(SelectedProperties(value));
      }
      PropList& nested = *listed->Nested;
      if (nested.Class == value->ClassType()) {
        namePrefix_ = nested.Prefix;
        nested.FollowedAt = kNowhere;
        WriteListedProperties(value, nested, true);
        return;
      }
    }
    std::string prefix(keptPrefix);
    prefix += p->Name();
    prefix += '.';
    namePrefix_ = prefix;
    WriteProperties(value, nullptr);
  }
}

void TNetWriter::WriteCollection(classes::TCollection* collection) {
  Nesting nested(*this);
  MaskPtr kept = std::move(mask_);
  rtl::Finally restoreMask([&] { mask_ = std::move(kept); });
  mask_ = ItemMask(kept.get());
  WriteValue(classes::tagCollection);
  WriteStrucEnd();
  const size_t schema = strucPos_;
  if (collection && collection->Count() > 0 && (!mask_ || mask_->Count() > 0)) {
    PropList shared;
    for (int i = 0; i < collection->Count(); ++i) {
      classes::TCollectionItem* item = collection->Items(i);
      if (i == 0) shared = SelectedProperties(item);
      strucPos_ = schema;
      WriteListBegin();
      WriteProperties(item, &shared);
      WriteStrucEnd();
      building_ = false;  // later items follow the schema the first one wrote
    }
  } else {
    SkipStrucLevel();
  }
  WriteListEnd();
}

void TNetWriter::WriteSortCollection(TSortCollection* collection) {
  Nesting nested(*this);
  const std::string_view keptPrefix = namePrefix_;
  const bool keptBuilding = building_;
  const uint8_t keptLevel = level_;
  rtl::Finally restore([&] {
    namePrefix_ = keptPrefix;
    building_ = keptBuilding;
  });
  namePrefix_ = {};
  WriteValue(classes::tagCollection);
  WriteProperties(collection, nullptr);
  WriteStrucEnd();

  MaskPtr keptMask = std::move(mask_);
  rtl::Finally restoreMask([&] { mask_ = std::move(keptMask); });
  mask_ = ItemMask(keptMask.get());
  const size_t schema = strucPos_;
  bool written = false;
  if (collection->Count() > 0 && (!mask_ || mask_->Count() > 0)) {
    if (!building_) {
      if (schema >= struc_.size()) CompRWAssert(__LINE__);
      // An earlier item of an enclosing collection left this schema empty: it is built here now.
      if (schema + 1 < struc_.size() && struc_[schema] == 0 && static_cast<uint8_t>(struc_[schema + 1]) == level_) {
        building_ = true;
      }
    }
    const classes::TClass* itemClass = collection->GetItem(0)->ClassType();
    ++collection->WriteCount;
    rtl::Finally lower([&] { --collection->WriteCount; });
    PropList shared;
    bool listBuilt = false;
    for (int32_t i = 0; i < collection->Count(); ++i) {
      TIdentItem* item = collection->GetItem(i);
      // The items are apart in memory: the ones a few places ahead are asked for while this one is written.
      if (TIdentItem* ahead = collection->GetItem(i + kItemsAhead)) {
        __builtin_prefetch(ahead);
        __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
      }
      if (!item->ShouldWrite(collection, this)) continue;
      try {
        if (item->ClassType() != itemClass) CompRWError(kItemsOfOneType, {});
        strucPos_ = schema;
        WriteInteger(item->GetId());
        WriteListBegin();
        if (!listBuilt) {
          shared = SelectedProperties(item);
          listBuilt = true;
        }
        WriteListedProperties(item, shared, true);  // the list's class, checked above
        WriteStrucEnd();
        building_ = false;
        written = true;
      } catch (const classes::EFilerLimit&) {
        throw;  // reported once, not once per enclosing collection
      } catch (const rtl::Exception& e) {
        CompRWError(kSortCollectionWriteError, {collection->ClassName(), e.Message()});
        throw;
      }
    }
  }
  if (!written) SkipStrucLevel();
  WriteListEnd();
  if (level_ != keptLevel) throw rtl::EWriteError("Sort collection writing error. Level changed.");
}

void TNetWriter::WritePseudoCollection(TIdentItem* item) {
  WriteValue(classes::tagCollection);
  WriteStrucEnd();
  namePrefix_ = {};
  if ((!mask_ || mask_->Count() > 0) && item->ShouldWrite(nullptr, this)) {
    WriteInteger(item->GetId());
    WriteListBegin();
    WriteProperties(item, nullptr);
    WriteStrucEnd();
  }
  WriteListEnd();
}

// --- Declared properties ---

void TNetWriter::DeclareProperty(std::string_view name, const classes::TReaderProc&, const classes::TWriterProc& writer,
                                 bool) {
  if (!writer || (mask_ && !IsSelected(mask_.get(), rtl::UpperCase(name).View()))) return;
  WriteStrucName(name);
  auto lower = LevelDown();
  writer(*this);
}

void TNetWriter::DeclareBinaryProperty(std::string_view name, const classes::TStreamProc&,
                                       const classes::TStreamProc& writer, bool) {
  if (!writer || (mask_ && !IsSelected(mask_.get(), rtl::UpperCase(name).View()))) return;
  WriteStrucName(name);
  rtl::TMemoryStream bytes;
  writer(bytes);
  if (bytes.Size() > INT32_MAX) throw rtl::EWriteError(rtl::consts::kWriteError);
  WriteValue(classes::tagBinary);
  WriteLE(static_cast<uint64_t>(bytes.Size()), 4);
  Write(bytes.Memory(), bytes.Size());
}

// --- WriteObject ---

namespace {

// Writes the object and puts the struc part into its stream; after a failure too, so that the streams keep what
// was written up to it.
void WriteTopAndFinish(TNetWriter& writer, TPersistent* object, std::string_view select) {
  try {
    writer.WriteTop(object, select);
  } catch (...) {
    try {
      writer.Finish();
    } catch (...) {
      // The write's own error is the one to report.
    }
    throw;
  }
  writer.Finish();
}

// The data part of the one-stream layout as a stream of its own (positions and size its own, as in a stream that
// holds nothing else), inside the memory stream that receives the layout. It begins behind room for the struc part
// as long as the struc part is when the data part is first touched: the writer's first emptying of its buffer, by
// when the struc part is usually complete.
class DataPart : public rtl::TStream {
 public:
  // The writer tells the struc part's length.
  DataPart(rtl::TMemoryStream& layout, int64_t strucAt) : layout_(layout), strucAt_(strucAt) {}
  void SetWriter(const TNetWriter* writer) { writer_ = writer; }

  // The room left for the struc part: as long as the struc part was when the data part was first touched.
  int64_t Room() const { return start_ < 0 ? 0 : start_ - strucAt_; }

  void SetSize(int64_t newSize) override {
    layout_.SetSize(Start() + std::max<int64_t>(newSize, 0));
    position_ = std::min(position_, Size());
  }
  int32_t Read(void* buffer, int32_t count) override {
    layout_.SetPosition(Start() + position_);
    const int32_t n = layout_.Read(buffer, count);
    position_ += n;
    return n;
  }
  int32_t Write(const void* buffer, int32_t count) override {
    if (position_ > INT64_MAX - Start()) return 0;
    layout_.SetPosition(Start() + position_);
    const int32_t n = layout_.Write(buffer, count);
    position_ += n;
    return n;
  }
  int64_t Seek(int64_t offset, rtl::SeekOrigin origin) override {
    const int64_t base = origin == rtl::SeekOrigin::Beginning ? 0
                         : origin == rtl::SeekOrigin::Current ? position_
                                                              : Size();
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : INT64_MAX;
    position_ = std::max<int64_t>(target, 0);
    return position_;
  }
  int64_t Size() override { return start_ < 0 ? 0 : std::max<int64_t>(layout_.Size() - start_, 0); }

 private:
  int64_t Start() {
    if (start_ < 0) start_ = strucAt_ + static_cast<int64_t>(writer_->StrucSize());
    return start_;
  }
  rtl::TMemoryStream& layout_;
  const int64_t strucAt_;
  const TNetWriter* writer_ = nullptr;
  int64_t start_ = -1;
  int64_t position_ = 0;
};

// The one-stream layout into a memory stream that ends at StrucLength (written as 0 at `start`): the data part is
// written in place behind room for the struc part, which goes in at the end (the data part moved only where the
// struc part outgrew its room), so that the data part never passes through a second buffer. What the stream holds
// afterwards, also after a failure, is what the layout through a second buffer leaves.
void WriteOneStreamInPlace(TPersistent* object, rtl::TMemoryStream& data, int64_t start, std::string_view select) {
  const int64_t strucAt = start + 4;
  rtl::TMemoryStream struc;
  // After a failure: StrucLength 0 and the struc part up to the failure, the stream at the writer's place in it.
  const auto leaveStrucAlone = [&] {
    data.SetSize(strucAt);
    data.SetPosition(strucAt);
    data.WriteBuffer(struc.Memory(), struc.Size());
    data.SetPosition(strucAt + struc.Position());
  };
  DataPart part(data, strucAt);
  TNetWriter writer(part, struc);
  part.SetWriter(&writer);
  // The struc part goes from the writer into the layout at once; only a failure puts it into its stream.
  const auto fail = [&] {
    try {
      writer.Finish();
    } catch (...) {
      // The write's own error is the one to report.
    }
    leaveStrucAlone();
  };
  try {
    writer.WriteTop(object, select);
  } catch (...) {
    fail();
    throw;
  }
  try {
    writer.FlushBuffer();
  } catch (...) {
    leaveStrucAlone();  // as Finish leaves it when its emptying of the buffer fails: the struc part not put out
    throw;
  }
  const std::string_view strucPart = writer.StrucPart();
  const auto strucLength = static_cast<int64_t>(strucPart.size());
  if (strucLength > INT32_MAX) {
    fail();
    throw rtl::EWriteError(rtl::consts::kWriteError);
  }
  const int64_t room = part.Room();
  const int64_t dataLength = part.Size();
  const int64_t size = strucAt + strucLength + dataLength;
  if (dataLength > 0 && room != strucLength) {
    // The struc part grew after the data part began: the data part moves to just behind it.
    if (size > data.Size()) data.SetSize(size);
    std::memmove(data.Memory() + strucAt + strucLength, data.Memory() + strucAt + room,
                 static_cast<size_t>(dataLength));
  }
  data.SetSize(size);
  if (strucLength > 0) std::memcpy(data.Memory() + strucAt, strucPart.data(), static_cast<size_t>(strucLength));
  const auto length = static_cast<int32_t>(strucLength);
  std::memcpy(data.Memory() + start, &length, 4);
  data.Seek(0, rtl::SeekOrigin::End);
}

}  // namespace

void WriteObject(TPersistent* object, rtl::TStream* struc, rtl::TStream& data, std::string_view select) {
  if (!struc) {
    const int64_t start = data.Position();
    const int32_t zero = 0;
    data.WriteBuffer(&zero, 4);
    if (!object) return;
    if (auto* memory = dynamic_cast<rtl::TMemoryStream*>(&data); memory && memory->Size() == start + 4) {
      WriteOneStreamInPlace(object, *memory, start, select);
      return;
    }
    rtl::TMemoryStream values;
    WriteObject(object, &data, values, select);
    const int64_t strucLength = data.Size() - start - 4;
    if (strucLength > INT32_MAX) throw rtl::EWriteError(rtl::consts::kWriteError);
    const auto length = static_cast<int32_t>(strucLength);
    data.SetPosition(start);
    data.WriteBuffer(&length, 4);
    data.Seek(0, rtl::SeekOrigin::End);
    data.WriteBuffer(values.Memory(), values.Size());
    return;
  }
  if (!object) return;
  TNetWriter writer(data, *struc);
  WriteTopAndFinish(writer, object, select);
}

}  // namespace standart
