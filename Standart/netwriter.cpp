#include "Standart/netwriter.h"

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

// Runs `f` when the scope ends, also by an exception.
template <class F>
class Finally {
 public:
  explicit Finally(F f) : f_(std::move(f)) {}
  ~Finally() { f_(); }
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;

 private:
  F f_;
};

constexpr double kMillisecondsPerDay = 86400000;

// A date and time as milliseconds since 30 December 1899, the product truncated toward zero.
int64_t DateTimeToMilliseconds(double days) {
  int64_t ms = 0;
  if (!rtl::Float80::FromDouble(days).ToScaledInt(static_cast<uint32_t>(kMillisecondsPerDay), ms, true)) {
    throw rtl::EWriteError(rtl::consts::kWriteError);
  }
  return ms;
}

}  // namespace

TNetWriter::TNetWriter(rtl::TStream& data, rtl::TStream& struc) : TWriter(data), StrucTarget(&struc) {
  strucStart_ = struc.Position();
  const int64_t rest = struc.Size() - strucStart_;
  if (rest > 0) {
    struc_.resize(static_cast<size_t>(rest));
    struc.ReadBuffer(struc_.data(), rest);
    struc.SetPosition(strucStart_);
  }
}

TNetWriter::~TNetWriter() = default;

void TNetWriter::Finish() {
  if (finished_) return;
  finished_ = true;
  FlushBuffer();
  StrucTarget->SetPosition(strucStart_);
  StrucTarget->WriteBuffer(struc_.data(), static_cast<int64_t>(struc_.size()));
  StrucTarget->SetPosition(strucStart_ + static_cast<int64_t>(strucPos_));
}

void TNetWriter::AssignRoot(classes::TComponent* root) {
  TWriter::AssignRoot(root);
  MethodRoot = root;
}

// --- Struc part ---

void TNetWriter::WriteStrucName(std::string_view name) {
  const size_t length = NamePrefix.size() + name.size();
  if (length > 255) CompRWAssert(__LINE__);
  if (BuildingStruc) {
    std::string entry;
    entry.reserve(length + 1);
    entry += static_cast<char>(length);
    entry += NamePrefix;
    entry += name;
    struc_.insert(strucPos_, entry);
    strucPos_ += entry.size();
    return;
  }
  // Following the schema that an earlier item wrote: only the length is compared.
  if (strucPos_ >= struc_.size() || static_cast<uint8_t>(struc_[strucPos_]) != length) CompRWAssert(__LINE__);
  if (struc_.size() - strucPos_ < length + 1) CompRWAssert(__LINE__);
  strucPos_ += length + 1;
}

void TNetWriter::WriteStrucEnd() {
  const char marker[2] = {0, static_cast<char>(Level)};
  if (BuildingStruc && strucPos_ == struc_.size()) {
    struc_.append(marker, 2);
    strucPos_ += 2;
    return;
  }
  if (struc_.size() - strucPos_ < 2 || struc_[strucPos_] != 0) CompRWAssert(__LINE__);
  if (static_cast<uint8_t>(struc_[strucPos_ + 1]) == Level) {
    strucPos_ += 2;
    return;
  }
  // An earlier item ended a schema here at another level: this one's end marker goes in before it.
  if (!BuildingStruc) CompRWAssert(__LINE__);
  struc_.insert(strucPos_, marker, 2);
  strucPos_ += 2;
}

void TNetWriter::SkipStrucLevel() {
  if (BuildingStruc) {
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
    if (level == Level) return;
  }
}

// --- Objects ---

void TNetWriter::WriteTop(TPersistent* object, std::string_view select) {
  Mask = MaskOfSelect(select);
  NamePrefix.clear();
  BuildingStruc = true;
  WriteStrucName(object->ClassName());
  Level = 1;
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
  for (const PropInfo* p : list.Class->Properties()) {
    if (!p->HasGetter()) continue;
    if (!p->HasSetter() && p->ValueKind() != PropValueKind::Object) continue;
    if (Mask && !IsSelected(Mask.get(), rtl::UpperCase(p->Name()).View())) continue;
    PropList::Entry entry{p, {}, FieldOp::General};
    if (p->FieldOf(object, entry.Field)) entry.Op = FieldOpOf(p, entry.Field);
    list.Props.push_back(entry);
  }
  list.AllInPlace = true;
  for (const PropList::Entry& e : list.Props) {
    if (e.Op == FieldOp::General || !e.Prop->AlwaysStored()) list.AllInPlace = false;
    list.Names += static_cast<char>(e.Prop->Name().size());
    list.Names += e.Prop->Name();
  }
  return list;
}

void TNetWriter::WriteProperties(TPersistent* object, PropList* shared) {
  PropList own;
  if (!shared) {
    own = SelectedProperties(object);
    shared = &own;
  }
  const bool trusted = object->ClassType() == shared->Class;
  // An item of a collection that follows its schema: the names are the ones the first item wrote.
  const std::string& names = shared->Names;
  if (trusted && shared->AllInPlace && !BuildingStruc && NamePrefix.empty() &&
      (shared->FollowedAt == strucPos_ || struc_.compare(strucPos_, names.size(), names) == 0)) {
    shared->FollowedAt = strucPos_;
    strucPos_ += names.size();
    for (const PropList::Entry& e : shared->Props) WriteInPlace(object, e);
    object->DeclareProperties(this);
    return;
  }
  for (const PropList::Entry& e : shared->Props) {
    const PropInfo* p = e.Prop;
    if (!p->IsStored(object)) continue;
    if (trusted && e.Op != FieldOp::General) {
      StrucName(p->Name());
      WriteInPlace(object, e);
      continue;
    }
    WriteProperty(object, p, trusted);
  }
  object->DeclareProperties(this);
}

void TNetWriter::WriteProperty(TPersistent* object, const PropInfo* p, bool trusted) {
  const auto ordinal = [&] { return trusted ? p->Access().GetOrdinal(object) : p->GetOrdinal(object); };
  switch (p->ValueKind()) {
    case PropValueKind::Integer:
      StrucName(p->Name());
      // Unsigned 32-bit values of 2^31 and above travel in the signed 32-bit encoding.
      WriteInteger(static_cast<int32_t>(ordinal()));
      break;
    case PropValueKind::Char:
      StrucName(p->Name());
      WriteChar(static_cast<char>(ordinal()));
      break;
    case PropValueKind::Enumeration: {
      StrucName(p->Name());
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
      StrucName(p->Name());
      WriteInteger(static_cast<int32_t>(static_cast<uint32_t>(ordinal())));
      break;
    case PropValueKind::Int64:
      StrucName(p->Name());
      WriteInteger64(ordinal());
      break;
    case PropValueKind::DateTime: {
      const int64_t ms = DateTimeToMilliseconds(p->GetFloat(object));
      StrucName(p->Name());
      WriteInteger64(ms);
      break;
    }
    case PropValueKind::Float:
      StrucName(p->Name());
      WriteFloat(p->GetExtended(object));
      break;
    case PropValueKind::Text: {
      StrucName(p->Name());
      rtl::AnsiString holder;
      WriteString(trusted ? p->Access().GetTextView(object, holder) : p->GetTextView(object, holder));
      break;
    }
    case PropValueKind::WideText:
      StrucName(p->Name());
      WriteString(p->GetText(object).View());
      break;
    case PropValueKind::Method: {
      const classes::TMethod method = p->GetMethod(object);
      StrucName(p->Name());
      if (!method.Assigned()) {
        WriteValue(classes::tagNil);
        break;
      }
      // Named through the root's class; outside a tree through the class of the object the method runs on.
      const classes::TObject* namer = MethodRoot ? static_cast<const classes::TObject*>(MethodRoot) : method.data;
      WriteIdent(namer ? namer->ClassType()->Properties().MethodName(method.code) : std::string_view());
      break;
    }
    case PropValueKind::Variant: {
      const classes::VariantValue value = p->GetVariant(object);
      if (value.Type() & 0x2000) throw rtl::EWriteError(rtl::consts::kWriteError);  // an array
      StrucName(p->Name());
      WriteVariant(value);
      break;
    }
    case PropValueKind::Object: WriteObjectProperty(object, p); break;
    case PropValueKind::WideChar:
    case PropValueKind::None: break;  // neither name nor value
  }
}

void TNetWriter::WriteObjectProperty(TPersistent* object, const PropInfo* p) {
  classes::TObject* value = p->GetObject(object);
  if (!value) {
    WriteStrucName(p->Name());
    WriteValue(classes::tagNil);
    return;
  }
  auto* persistent = classes::As<TPersistent>(value);
  if (!persistent) return;
  MaskPtr kept = std::move(Mask);
  Finally restoreMask([&] { Mask = std::move(kept); });
  if (kept) Mask = SubMask(kept.get(), rtl::UpperCase(p->Name()).View());
  WriteNested(object, p, persistent);
}

void TNetWriter::WriteNested(TPersistent* object, const PropInfo* p, TPersistent* value) {
  if (auto* component = classes::As<classes::TComponent>(value)) {
    WriteComponentProperty(object, p, component);
  } else if (auto* collection = classes::As<classes::TCollection>(value)) {
    std::string keptPrefix = NamePrefix;
    const bool keptBuilding = BuildingStruc;
    const uint8_t keptLevel = Level;
    Finally restore([&] {
      Level = keptLevel;
      NamePrefix = std::move(keptPrefix);
      BuildingStruc = keptBuilding;
    });
    WriteStrucName(p->Name());
    ++Level;
    NamePrefix.clear();
    WriteCollection(collection);
  } else if (auto* sorted = classes::As<TSortCollection>(value)) {
    StrucName(p->Name());
    const uint8_t keptLevel = Level;
    Finally restore([&] { Level = keptLevel; });
    ++Level;
    WriteSortCollection(sorted);
  } else {
    const size_t keptLength = NamePrefix.size();
    Finally restore([&] { NamePrefix.resize(keptLength); });
    NamePrefix += p->Name();
    NamePrefix += '.';
    WriteProperties(value, nullptr);
  }
}

void TNetWriter::WriteCollection(classes::TCollection* collection) {
  MaskPtr kept = std::move(Mask);
  Finally restoreMask([&] { Mask = std::move(kept); });
  Mask = ItemMask(kept.get());
  WriteValue(classes::tagCollection);
  WriteStrucEnd();
  const size_t schema = strucPos_;
  if (collection && collection->Count() > 0 && (!Mask || Mask->Count() > 0)) {
    PropList shared;
    for (int i = 0; i < collection->Count(); ++i) {
      classes::TCollectionItem* item = collection->Items(i);
      if (i == 0) shared = SelectedProperties(item);
      strucPos_ = schema;
      WriteListBegin();
      WriteProperties(item, &shared);
      WriteStrucEnd();
      BuildingStruc = false;  // later items follow the schema the first one wrote
    }
  } else {
    SkipStrucLevel();
  }
  WriteListEnd();
}

void TNetWriter::WriteSortCollection(TSortCollection* collection) {
  std::string keptPrefix = NamePrefix;
  const bool keptBuilding = BuildingStruc;
  const uint8_t keptLevel = Level;
  Finally restore([&] {
    NamePrefix = std::move(keptPrefix);
    BuildingStruc = keptBuilding;
  });
  NamePrefix.clear();
  WriteValue(classes::tagCollection);
  WriteProperties(collection, nullptr);
  WriteStrucEnd();

  MaskPtr keptMask = std::move(Mask);
  Finally restoreMask([&] { Mask = std::move(keptMask); });
  Mask = ItemMask(keptMask.get());
  const size_t schema = strucPos_;
  bool written = false;
  if (collection->Count() > 0 && (!Mask || Mask->Count() > 0)) {
    if (!BuildingStruc) {
      if (schema >= struc_.size()) CompRWAssert(__LINE__);
      // An earlier item of an enclosing collection left this schema empty: it is built here now.
      if (schema + 1 < struc_.size() && struc_[schema] == 0 && static_cast<uint8_t>(struc_[schema + 1]) == Level) {
        BuildingStruc = true;
      }
    }
    const classes::TClass* itemClass = collection->GetItem(0)->ClassType();
    ++collection->WriteCount;
    Finally lower([&] { --collection->WriteCount; });
    PropList shared;
    bool listBuilt = false;
    for (int32_t i = 0; i < collection->Count(); ++i) {
      TIdentItem* item = collection->GetItem(i);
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
        WriteProperties(item, &shared);
        WriteStrucEnd();
        BuildingStruc = false;
        written = true;
      } catch (const rtl::Exception& e) {
        CompRWError(kSortCollectionWriteError, {collection->ClassName(), e.Message()});
        throw;
      }
    }
  }
  if (!written) SkipStrucLevel();
  WriteListEnd();
  if (Level != keptLevel) throw rtl::EWriteError("Sort collection writing error. Level changed.");
}

void TNetWriter::WritePseudoCollection(TIdentItem* item) {
  WriteValue(classes::tagCollection);
  WriteStrucEnd();
  NamePrefix.clear();
  if ((!Mask || Mask->Count() > 0) && item->ShouldWrite(nullptr, this)) {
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
  if (!writer || (Mask && !IsSelected(Mask.get(), rtl::UpperCase(name).View()))) return;
  WriteStrucName(name);
  ++Level;
  Finally lower([&] { --Level; });
  writer(*this);
}

void TNetWriter::DeclareBinaryProperty(std::string_view name, const classes::TStreamProc&,
                                       const classes::TStreamProc& writer, bool) {
  if (!writer || (Mask && !IsSelected(Mask.get(), rtl::UpperCase(name).View()))) return;
  WriteStrucName(name);
  rtl::TMemoryStream bytes;
  writer(bytes);
  if (bytes.Size() > INT32_MAX) throw rtl::EWriteError(rtl::consts::kWriteError);
  WriteValue(classes::tagBinary);
  WriteLE(static_cast<uint64_t>(bytes.Size()), 4);
  Write(bytes.Memory(), bytes.Size());
}

// --- WriteObject ---

void WriteObject(TPersistent* object, rtl::TStream* struc, rtl::TStream& data, std::string_view select) {
  if (!struc) {
    const int64_t start = data.Position();
    const int32_t zero = 0;
    data.WriteBuffer(&zero, 4);
    if (!object) return;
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

}  // namespace standart
