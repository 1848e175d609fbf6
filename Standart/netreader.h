// Reading the structured object stream (FORMAT.md beside this file): one object by ReadObject (or from the bytes of a
// text by ReadObjectFromText), and a component tree in the platform's own component stream format, where every
// property carries its name inline, by ReadComponentStream.
//
// The reader walks the struc part and the data part in step, creates the top object from its registered class
// name when the caller has none, and fills existing objects. It is tolerant where peers of different versions meet:
// a name the reading class does not know has its value skipped, an item that cannot be created is skipped, and an
// existing sorted collection is merged by item id. Besides what the writer produces it accepts object values in
// plain form (names inline in the data).
//
// Every read is bounded by the bytes present; nesting (TFiler::kMaxNesting) and trees (kMaxTreeComponents,
// netcomponents.h) are bounded. A binary value held in memory is handed to its reader in place, so that values
// nested in one another cost no copy per level. A read serves one call; several may run at once, each on its own
// objects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Standart/streamfields.h"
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
class TIdentItemClass;

// Reads one object. Without `struc` the one-stream layout is read from `data`: a StrucLength of 0 or below yields
// null after those 4 bytes, also when an object is given. `object`: an existing object to fill, or null to create
// one from its registered class name (a component tree, a sorted collection, a keyed item, a
// tAutoCreatePersistent; other classes give error 335). `data` is left right after the object. Raises on failure:
// what was read stays in the given objects, an object the read created is freed.
classes::TPersistent* ReadObject(classes::TPersistent* object, rtl::TStream* struc, rtl::TStream& data);
// ReadObject(collection, null, the text's bytes as a stream holding the one-stream layout); nothing is copied.
classes::TPersistent* ReadObjectFromText(classes::TPersistent* collection, std::string_view text);
// Reads a component tree in the platform's component stream format, as other programs' component writers produce
// it: "TPF0", then each component as its prefix, class name and name, its properties as name and value pairs up to
// tagNull (nested objects as dotted names, collections as items of name and value pairs), its children, tagNull.
// Into `component` (whose owned components are destroyed first) or into a new component of the class the stream
// names. Classes, names, references and failures as in a tree of the object stream. `data` is left after the tree.
classes::TComponent* ReadComponentStream(classes::TComponent* component, rtl::TStream& data);

// TNetReader: the reader of one ReadObject call. Objects reach it through their DeclareProperties hooks
// (DeclareProperty, DeclareBinaryProperty); its state is its own. The struc part is held in memory (it is small:
// names once per schema); values come through the 2048-byte buffer.
class TNetReader : public classes::TReader {
  ORB_CLASS(TNetReader, classes::TReader)

 public:
  // Values come from `data`; `struc` is the struc part.
  TNetReader(rtl::TStream& data, std::string struc);
  ~TNetReader() override;

  // Reads the class name and then the object (or makes it from its class, when `object` is null) by its kind.
  classes::TPersistent* ReadTop(classes::TPersistent* object);
  // A component tree in plain form (ReadComponentStream).
  classes::TComponent* ReadPlainTree(classes::TComponent* component);
  // Bytes of the struc part consumed (the position after the furthest point read).
  size_t StrucPosition() const { return strucPos_; }

  void DeclareProperty(std::string_view name, const classes::TReaderProc& reader, const classes::TWriterProc& writer,
                       bool hasData) override;
  void DeclareBinaryProperty(std::string_view name, const classes::TStreamProc& reader,
                             const classes::TStreamProc& writer, bool hasData) override;

 protected:
  // Reads one value into the property by its kind (the accepted tags of FORMAT.md).
  virtual void ReadPropertyValue(classes::TPersistent* instance, const classes::PropInfo* p);
  // The next property name: from the struc part, or inline in plain form.
  virtual std::string_view ReadStrucName(std::string& scratch);
  void SkipCollection() override;

 private:
  // The descriptors found for the names of the first object of one class, by position: for the items of one
  // collection (one schema), and for the components of one class in a tree (each with names of its own).
  struct PropCache {
    // An object-valued property on the way of a dotted name, and the class of the object it held.
    struct Hop {
      const classes::PropInfo* Prop;
      const classes::TClass* Class;
    };
    struct Entry {
      const classes::PropInfo* Prop;  // null for a declared or unknown name, resolved for every object
      classes::FieldLayout Field;     // where a simply stored value lives in the objects that hold it
      FieldOp Op;                     // how it is moved in place (streamfields.h)
      uint32_t NameAt;                // the name entry's offset in Names
      std::vector<Hop> Path;          // a dotted name's way to the object that holds the property
    };
    const classes::TClass* Class = nullptr;
    std::vector<Entry> Entries;
    // The first object's name entries (what a value of a collection holds of the struc among them), complete once
    // that object's end marker was read: a later object whose struc holds them, and then its end marker, takes the
    // descriptors without looking a name up.
    bool Complete = false;
    std::string Names;
    bool AllInPlace = false;                      // every entry's value moved in place
    size_t FollowedAt = static_cast<size_t>(-1);  // the struc position where Names were last found
  };
  // What one tree read gathers (netcomponents.cpp).
  struct TreeRead;

  // The properties of one object up to its end (struc end marker, or tagNull in plain form); with a cache for
  // the items of a collection. Null instance: skipped.
  void ReadProperties(classes::TPersistent* instance, PropCache* cache);
  // How a name was resolved: the objects on its way and the one that holds the property.
  struct Resolved {
    std::vector<PropCache::Hop> path;
    classes::TPersistent* holder = nullptr;
  };
  // One property from its name: returns its descriptor (null for declared and unknown names), and how it was found.
  const classes::PropInfo* ReadProperty(classes::TPersistent* instance, Resolved* resolved = nullptr);
  // The object at the end of a cached dotted name's way, or null when an object on it is missing or of another
  // class.
  static classes::TPersistent* Follow(classes::TPersistent* instance, const std::vector<PropCache::Hop>& path);
  // One value, wrapped in error 340 on failure. `trusted`: the instance belongs to the class of the descriptor's
  // list (the cache's class), so the accessors skip the class check; object values go through ReadPropertyValue.
  void ReadKnownProperty(classes::TPersistent* instance, const classes::PropInfo* p, bool trusted);
  // The properties of an object whose names are the cache's, from `start` in the struc.
  void ReadCachedProperties(classes::TPersistent* instance, const PropCache& cache, size_t start);
  // The cached entry's value: in place when it can be, else as ReadKnownProperty does; errors as error 340.
  void ReadCachedProperty(classes::TPersistent* instance, const PropCache::Entry& entry);
  void ReadValueInto(classes::TPersistent* instance, const classes::PropInfo* p, bool trusted);
  void ReadObjectProperty(classes::TPersistent* instance, const classes::PropInfo* p);
  void ReadCollection(classes::TCollection* collection);
  void ReadSortCollection(TSortCollection* collection, classes::TObject* owner);
  void ReadItemBody(TSortCollection* collection, TIdentItem* item, bool isNew, PropCache* cache);
  // A keyed item at the top: into `item`, or a new one of `itemClass` (returned; freed again on failure).
  TIdentItem* ReadKeyedItem(TIdentItem* item, const TIdentItemClass* itemClass, classes::TObject* owner);
  // The properties of one object passed over: name and value pairs in plain form, else by the struc.
  void SkipProperties();
  // A value in its usual form stored in place into a simply stored field; false where the general path decides.
  [[gnu::always_inline]] bool ReadIntoField(classes::TPersistent* instance, const PropCache::Entry& entry) {
    const classes::TValueTag tag = NextValue();
    const bool integer = tag == classes::tagInt8 || tag == classes::tagInt16 || tag == classes::tagInt32;
    switch (entry.Op) {
      case FieldOp::General: return false;
      case FieldOp::ShortText:
        if (tag != classes::tagString && tag != classes::tagLString) return false;
        StoreShortText(instance, entry.Field, ReadStringView(textScratch_));
        return true;
      case FieldOp::Text:
        if (tag != classes::tagString && tag != classes::tagLString) return false;
        StoreText(instance, entry.Field, ReadStringView(textScratch_));
        return true;
      case FieldOp::Boolean:
        if (tag == classes::tagTrue || tag == classes::tagFalse) {
          ReadValue();
          *FieldAt<uint8_t>(instance, entry.Field) = tag == classes::tagTrue;
          return true;
        }
        if (!integer) return false;
        *FieldAt<uint8_t>(instance, entry.Field) = static_cast<uint8_t>(ReadInteger()) != 0;
        return true;
      case FieldOp::Int32:
      case FieldOp::UInt32:
        // An integer tag: the value, or an enumeration's ordinal, cut to the storage.
        if (!integer) return false;
        *FieldAt<uint32_t>(instance, entry.Field) = static_cast<uint32_t>(ReadInteger());
        return true;
      default:
        if (!integer) return false;
        StoreInteger(instance, entry.Op, entry.Field, ReadInteger());
        return true;
    }
  }
  // The values of entries[from...] (all moved in place) taken straight from the buffer, each while it lies whole
  // there in the form ReadIntoField stores in place; returns the index of the first that does not, or the count.
  size_t ReadFieldsInPlace(classes::TPersistent* instance, const std::vector<PropCache::Entry>& entries, size_t from);

  // One level deeper, outside plain form, until the result is dropped; EFilerLimit past 255.
  [[nodiscard]] auto LevelDown() {
    const uint8_t kept = level_;
    if (!plainForm_) {
      if (level_ == UINT8_MAX) throw classes::EFilerLimit(kNestedTooDeeply);
      ++level_;
    }
    return rtl::Finally([this, kept] { level_ = kept; });
  }
  uint8_t StrucByte() {
    if (strucPos_ >= struc_.size()) ReadError();
    return static_cast<uint8_t>(struc_[strucPos_++]);
  }
  void StrucSkip(size_t count) {
    if (struc_.size() - strucPos_ < count) ReadError();
    strucPos_ += count;
  }
  // Forward past the end marker of the level.
  void StrucToEndOfLevel();

  // Component trees (netcomponents.cpp): a tree read into the given component (whose owned components are
  // destroyed first), or into a new one of the class its data names; and a component-valued property given by any
  // other tag than tagList, tagNil and tagCollection: a reference inside a tree, an embedded tree outside one. A
  // tree read holds the component name space lock for writing.
  classes::TComponent* ReadComponentTree(classes::TComponent* component);
  void ReadComponentProperty(classes::TPersistent* instance, const classes::PropInfo* p);
  // A component's properties and children, in a fix-up scope.
  void ReadComponentData(classes::TComponent* component, TreeRead& tree);
  void ReadChildComponent(TreeRead& tree);

  std::string pendingName_;  // the last segment of the name being read; a declared property of that name takes it
  std::vector<classes::TPropFixup>* pendingRefs_ = nullptr;  // the references of the outermost fix-up scope
  bool plainForm_ = false;  // names inline in the data part; the struc part is not used
  uint8_t level_ = 1;
  std::string struc_;
  size_t strucPos_ = 0;
  std::string nameScratch_;
  std::string textScratch_;
};

}  // namespace standart
