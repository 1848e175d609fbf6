// Writing the structured object stream (FORMAT.md beside this file): one object by WriteObject, a component with the
// components below it (netcomponents.h), under a select string (netmask.h) that chooses the properties written.
//
// Everything comes from the classes' published-property tables and their DeclareProperties hooks. The writer never
// writes what the reader refuses: names longer than 255 bytes, nesting deeper than the reader's bound and trees
// larger than its bound fail the write with the reader's message.
//
// A write serves one call; several may run at once on different objects. The object must not change while it is
// written, and one sorted collection must not be written by two threads at once (WriteCount).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Standart/netmask.h"
#include "Standart/streamfields.h"
#include "Standart/strucbytes.h"
#include "platform/classes/component.h"
#include "platform/classes/filer.h"
#include "platform/classes/persistent.h"
#include "platform/classes/reflection.h"
#include "platform/rtl/finally.h"

namespace classes {
class TCollection;
}

namespace standart {

class TSortCollection;
class TIdentItem;

// Writes one object. Without a struc target the one-stream layout goes to `data` at its end: StrucLength (4 bytes),
// the struc part, the data part; a null object is StrucLength 0 alone. With a struc target the parts go to the two
// streams; a null object then writes nothing. A component is written as the root of its tree. select: "*" for
// everything, "" for nothing, or a select list. Raises on failure; the streams keep what was written up to it
// (StrucLength stays 0 in the one-stream layout).
void WriteObject(classes::TPersistent* object, rtl::TStream* struc, rtl::TStream& data, std::string_view select);

// TNetWriter: the writer of one WriteObject call. It builds the struc part (property names, once per object and
// once per collection schema) while it writes the first object or item of each kind and follows it afterwards,
// and writes the values in the platform's encodings through its 2048-byte buffer. Objects reach it through their
// DeclareProperties hooks (DeclareProperty, DeclareBinaryProperty); its state is its own.
class TNetWriter : public classes::TWriter {
  ORB_CLASS(TNetWriter, classes::TWriter)

 public:
  // Values go to `data` through the buffer; names to `struc`, whose content from its position on the writer keeps
  // in memory while it writes and puts back by Finish. Both streams must outlive the writer.
  TNetWriter(rtl::TStream& data, rtl::TStream& struc);
  ~TNetWriter() override;

  // Writes the object's class name and then the object by its kind, under the mask of `select`.
  void WriteTop(classes::TPersistent* object, std::string_view select);
  // One property of `object` by its kind: its name entry and its value (nothing for kinds that do not travel).
  void WriteProperty(classes::TPersistent* object, const classes::PropInfo* p) {
    WriteProperty(object, p, false, nullptr, nullptr);
  }
  // Empties the data buffer and puts the struc part into the struc stream, which is left after it. Called after a
  // failure too, so that the streams keep what was written up to it.
  void Finish();
  // The struc part from the struc stream's position on, as far as it is written (what Finish puts there), for a
  // caller that puts it elsewhere itself.
  std::string_view StrucPart() const { return struc_.View(); }

  void AssignRoot(classes::TComponent* root) override;
  void DeclareProperty(std::string_view name, const classes::TReaderProc& reader, const classes::TWriterProc& writer,
                       bool hasData) override;
  void DeclareBinaryProperty(std::string_view name, const classes::TStreamProc& reader,
                             const classes::TStreamProc& writer, bool hasData) override;
  // A name entry: the prefix of the nested object being written and the name, inserted while building, compared by
  // length while following. Longer than 255 bytes: a consistency check.
  void WriteStrucName(std::string_view name);

  // The length of the struc part so far.
  size_t StrucSize() const { return struc_.size(); }

 private:
  // The properties written for the objects of one class, in their order, with where simply stored ones live and
  // their name entries as the prefix in force when the list was made puts them.
  struct PropList {
    // What an object-valued property held when last written, so that the next value of the same class is written
    // without finding out again what it is.
    enum class ValueKind : uint8_t { Unknown, Component, Collection, SortCollection, Plain, Other };
    struct Entry {
      const classes::PropInfo* Prop = nullptr;
      classes::PropValueKind Kind = classes::PropValueKind::None;
      classes::FieldLayout Field;
      FieldOp Op = FieldOp::General;  // how a simply stored value is moved in place (streamfields.h)
      bool Always = false;            // stored by every object (no stored specifier to ask)
      uint8_t NameSize = 0;  // the name entry's bytes (length byte, prefix, name); 0 when longer than 255 (refused)
      uint32_t NameAt = 0;   // the name entry's offset in Names
      // The entries from this one on that are always stored and moved in place, one after another (0 when this
      // one is not), and the bytes of their name entries: a run whose names go into the struc part at once.
      uint32_t Run = 0;
      uint32_t RunNames = 0;
      const classes::TClass* ValueClass = nullptr;  // object-valued: the class of the value last written
      ValueKind Value = ValueKind::Unknown;         // and what that class is
      // A plain object value of its class written without a mask, under this list's prefix: its list.
      std::unique_ptr<PropList> Nested;
    };
    const classes::TClass* Class = nullptr;
    std::vector<Entry> Props;
    std::string Prefix;  // the prefix in force when the list was made: the entries in Names carry it
    // The name entries of the properties in order (NamesSize bytes), then StrucBytes::kSlack bytes of padding.
    std::string Names;
    size_t NamesSize = 0;
    // When every property is always stored and moved in place, the prefix empty: an item that follows the schema
    // of Names passes over them at once.
    bool AllInPlace = false;
    size_t FollowedAt = kNowhere;  // the schema position where Names were found (nothing moves them)

    std::string_view NameEntries() const { return {Names.data(), NamesSize}; }
    // Whether the names were made with the prefix in force.
    bool MadeFor(std::string_view prefix) const {
      return prefix.size() == Prefix.size() && (prefix.data() == Prefix.data() || prefix == Prefix);
    }
    // The made name entry of `e`, or null when it is too long to write.
    const char* NameOf(const Entry& e) const { return e.NameSize ? Names.data() + e.NameAt : nullptr; }
  };
  static constexpr size_t kNowhere = static_cast<size_t>(-1);
  // The lists of the component classes of one tree, which all take the tree's mask.
  struct TreeLists;

  // An end marker at the level (written, passed over, or inserted where an earlier item left none).
  void WriteStrucEnd() {
    // Passed over where it is already (the common case of a collection's later items).
    if (strucPos_ + 2 <= struc_.size() && struc_[strucPos_] == 0 &&
        static_cast<uint8_t>(struc_[strucPos_ + 1]) == level_) {
      strucPos_ += 2;
      return;
    }
    if (building_ && strucPos_ == struc_.size()) {  // the common case of a tree, whose struc grows at its end
      const char marker[2] = {0, static_cast<char>(level_)};
      struc_.Append(marker, 2);
      strucPos_ += 2;
      return;
    }
    WriteStrucEndSlowly();
  }
  void WriteStrucEndSlowly();
  // Where no item is written: an end marker while building, else forward past the end marker of the level.
  void SkipStrucLevel();
  // One level deeper until the result is dropped; EFilerLimit past 255.
  [[nodiscard]] auto LevelDown() {
    if (level_ == UINT8_MAX) throw classes::EFilerLimit(kNestedTooDeeply);
    const uint8_t kept = level_++;
    return rtl::Finally([this, kept] { level_ = kept; });
  }
  // The name entry where the writer follows a schema of names without a prefix (the common case of collection
  // items), else WriteStrucName.
  void StrucName(std::string_view name) {
    if (!building_ && namePrefix_.empty() && strucPos_ < struc_.size() &&
        static_cast<uint8_t>(struc_[strucPos_]) == name.size() && struc_.size() - strucPos_ > name.size()) {
      strucPos_ += name.size() + 1;
      return;
    }
    WriteStrucName(name);
  }
  // The name entry of a listed property as WriteStrucName puts it: `made` is the list's made entry, when the
  // prefix in force is the one it was made with (null otherwise, or when too long: then through WriteStrucName).
  [[gnu::always_inline]] void ListedName(const classes::PropInfo* p, const char* made) {
    if (made) {
      const size_t size = 1 + static_cast<uint8_t>(made[0]);
      if (building_ && strucPos_ == struc_.size()) {
        struc_.AppendPadded(made, size);  // made entries are padded
        strucPos_ += size;
        return;
      }
      if (!building_ && strucPos_ < struc_.size() && static_cast<uint8_t>(struc_[strucPos_]) == made[0] &&
          struc_.size() - strucPos_ >= size) {
        strucPos_ += size;
        return;
      }
    }
    WriteStrucName(p->Name());
  }

  // The properties of one object: the list (the shared one of a collection's items, or the object's own), the
  // stored ones by kind, then its declared properties.
  void WriteProperties(classes::TPersistent* object, PropList* shared);
  // WriteProperties with the list at hand; `trusted`: the object belongs to the list's class.
  void WriteListedProperties(classes::TPersistent* object, PropList& list, bool trusted);
  // The published properties of the object's class that the current mask selects and that can be read (and
  // written, unless object-valued).
  PropList SelectedProperties(const classes::TPersistent* object) const;
  // `trusted`: the object is known to belong to the class the descriptor was listed for (its accessors then skip
  // the class check). `name`: the made name entry (ListedName) or null; `listed`: the list's entry, which keeps
  // what an object value was, or null.
  void WriteProperty(classes::TPersistent* object, const classes::PropInfo* p, bool trusted, const char* name,
                     PropList::Entry* listed);
  void WriteObjectProperty(classes::TPersistent* object, const classes::PropInfo* p, bool trusted, const char* name,
                           PropList::Entry* listed);
  // An object-valued listed property of an object of the list's class: the common values (none, and a component
  // of the lookup root inside a tree) at once, the others through WriteObjectValue.
  [[gnu::always_inline]] void WriteListedObject(classes::TPersistent* object, PropList::Entry& e, const char* name) {
    classes::TObject* value = e.Prop->Access().GetObject(object);
    if (!value) {
      ListedName(e.Prop, name);
      WriteValue(classes::tagNil);
      return;
    }
    if (e.Value == PropList::ValueKind::Component && root_ && lookupRoot_ && e.ValueClass == value->ClassType()) {
      auto* component = static_cast<classes::TComponent*>(value);
      if (component->Owner() == lookupRoot_) {
        ListedName(e.Prop, name);
        WriteIdent(component->Name().View());
        return;
      }
    }
    WriteObjectValue(e.Prop, value, name, &e);
  }
  // An object value that is not null; `listed` as for WriteProperty.
  void WriteObjectValue(const classes::PropInfo* p, classes::TObject* value, const char* name,
                        PropList::Entry* listed);
  static PropList::ValueKind KindOf(classes::TObject* value);
  void WriteNested(const classes::PropInfo* p, classes::TPersistent* value, PropList::ValueKind kind, const char* name,
                   PropList::Entry* listed);
  void WriteCollection(classes::TCollection* collection);
  void WriteSortCollection(TSortCollection* collection);
  // A keyed item at the top.
  void WritePseudoCollection(TIdentItem* item);

  // The value of a simply stored field, read in place (no name).
  [[gnu::always_inline]] void WriteInPlace(const classes::TPersistent* object, const PropList::Entry& e) {
    switch (e.Op) {
      case FieldOp::Int32:
      case FieldOp::UInt32: WriteInteger(*FieldAt<int32_t>(object, e.Field)); break;
      case FieldOp::Boolean:
        WriteValue(*FieldAt<uint8_t>(object, e.Field) ? classes::tagTrue : classes::tagFalse);
        break;
      case FieldOp::ShortText: WriteString(LoadShortText(object, e.Field)); break;
      case FieldOp::Text: WriteString(LoadText(object, e.Field)); break;
      default: WriteInteger(static_cast<int32_t>(LoadInteger(object, e.Op, e.Field))); break;
    }
  }
  // The values of props[from, to) (all moved in place) put straight into the buffer, each where it fits as
  // WriteInPlace would put it without emptying the buffer; returns the index of the first that does not fit, or `to`.
  size_t WriteFieldsInPlace(const classes::TPersistent* object, const std::vector<PropList::Entry>& props, size_t from,
                            size_t to);
  // The values of props[from, to), all moved in place.
  void WriteRunInPlace(const classes::TPersistent* object, const std::vector<PropList::Entry>& props, size_t from,
                       size_t to) {
    for (size_t i = WriteFieldsInPlace(object, props, from, to); i < to;
         i = WriteFieldsInPlace(object, props, i + 1, to)) {
      WriteInPlace(object, props[i]);  // at the end of the buffer: through its checks, which empty it
    }
  }

  // Component trees (netcomponents.cpp). A component at the top: it becomes the root and lookup root, then the
  // signature and the tree. A component held by a property: inside a tree a reference by name, outside one (no
  // root) the component marked inline and embedded as a tree of its own.
  void WriteRootComponent(classes::TComponent* component);
  void WriteComponentProperty(const classes::PropInfo* p, classes::TComponent* component, const char* name);
  // One component of a tree: prefix, class name, name, properties, its children, tagNull.
  void WriteComponent(classes::TComponent* component, TreeLists& tree, bool child);

  std::unordered_map<const classes::TClass*, PropList> unmasked_;  // the lists of classes written without a mask
  // Before every name: empty at the top, "Font." inside the object of the property Font. It views the prefix of
  // the list being written or a text kept by the scope that set it.
  std::string_view namePrefix_;
  classes::TComponent* methodRoot_ = nullptr;  // the root whose class names method values
  MaskPtr mask_;                               // the selection for the object being written; null: everything
  bool building_ = true;  // true: names and end markers go into the struc; false: the writer follows it
  uint8_t level_ = 1;
  rtl::TStream* strucTarget_;
  StrucBytes struc_;        // the struc part from the target's position on
  size_t strucPos_ = 0;     // the writer's position in it
  int64_t strucStart_ = 0;  // the target's position at the start
  bool finished_ = false;
};

}  // namespace standart
