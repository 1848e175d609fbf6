// Dump: the walk of the reader over the struc part and the data part (Standart/netreader.cpp), printing what it
// passes instead of filling objects.
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Standart/autocreate.h"
#include "Standart/sortcoll.h"
#include "platform/classes/component.h"
#include "platform/classes/filer.h"
#include "platform/classes/reflection.h"
#include "platform/classes/registry.h"
#include "platform/rtl/float80.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/variant.h"
#include "storage/varrecstorage.h"
#include "tools/orbstream/streamtext.h"

namespace orbstream {

using classes::PropInfo;
using classes::PropValueKind;
using classes::TClass;

namespace {

constexpr int kMaxDepth = classes::TReader::kMaxNesting;

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c <= 126) {
      out += static_cast<char>(c);
    } else {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::string QuotedWide(std::u16string_view text) {
  std::string out = "\"";
  for (char16_t c : text) {
    if (c == u'"' || c == u'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c <= 126) {
      out += static_cast<char>(c);
    } else {
      char buf[7];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out + "\"";
}

bool HasHighBytes(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return true;
  }
  return false;
}

// Callers pass 1, 2, 4 or 8 bytes. The top bit of the last byte is carried on through the upper
// bits: FE FF is first 65534, its bit 15 is set, and the result is -2. Eight bytes skip that step,
// since a shift by 64 is undefined.
int64_t LittleEndian(std::string_view bytes) {
  uint64_t v = 0;
  for (size_t i = bytes.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
  if (bytes.size() < 8 && (v >> (8 * bytes.size() - 1)) & 1) v |= ~uint64_t{0} << (8 * bytes.size());
  return static_cast<int64_t>(v);
}

// The kind of a value, for what the class-aware dump says about it.
struct Meaning {
  // Null when no class is known, when the path does not resolve or when the value is an element of
  // a list.
  const PropInfo* prop = nullptr;
  const TClass* owner = nullptr;  // the class that should publish it
};

// One walk over one stream. s_ runs through the struc part and d_ through the data part, each at
// its own pace: Properties takes a name from the first and ValueLine its value from the second.
// The methods consume bytes and print as they go, so the order of calls is the order of the bytes.
class Walker {
 public:
  Walker(std::string_view all, bool raw, bool collectionShaped, const TClass* top)
      : all_(all), raw_(raw), collectionShaped_(collectionShaped), top_(top) {}

  // Dump has already checked that strucLength lies within the stream and that the struc part
  // begins with className; it is not checked again here. s_ starts behind the length byte and the
  // name: a name of 5 bytes gives 6.
  std::string Run(int32_t strucLength, std::string_view className) {
    struc_ = all_.substr(4, static_cast<size_t>(strucLength));
    data_ = all_.substr(4 + static_cast<size_t>(strucLength));
    dataBase_ = 4 + static_cast<size_t>(strucLength);
    s_ = 1 + className.size();
    Line("object " + Printable(className), 4, kNone, TopNote());
    if (collectionShaped_) {
      if (PeekData() != classes::tagCollection) FailData("the top collection does not begin with tagCollection");
      const size_t at = d_;
      ++d_;
      Line("Collection", kNone, at, "");
      ++indent_;
      // A keyed item at the top is walked as a collection whose items are of its own class, so the
      // collection's own names get no class here, while ItemClassOf below returns top_ itself.
      const bool keyed = top_ && top_->InheritsFrom(standart::TIdentItem::StaticClass());
      Properties(keyed ? nullptr : top_);
      // Properties has to run first: it leaves s_ behind the end marker of the collection's own
      // names, and that offset is the schema for Items.
      Items(s_, ItemClassOf(top_));
      --indent_;
    } else if (AtSignature()) {
      Tree("", kNone);
    } else {
      Properties(top_);
    }
    // Struc bytes the walk did not reach are printed as hexadecimal digits, so that the dump still
    // holds them.
    if (s_ < struc_.size()) Line("strucrest " + Hex(struc_.substr(s_)), 4 + s_, kNone, "not walked");
    return out_;
  }

  // Offset in the whole stream, not in the data part. Dump prints what lies behind it as rest
  // lines and takes it as the place of failure for exceptions that carry no offset.
  size_t DataEnd() const { return dataBase_ + d_; }
  // Where the walk left the struc part (its end when it walked all of it).
  size_t StrucWalked() const { return 4 + s_; }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  [[noreturn]] void FailData(const std::string& what) const { throw FormatError(what, dataBase_ + d_); }
  [[noreturn]] void FailStruc(const std::string& what) const { throw FormatError(what, 4 + s_); }

  uint8_t PeekData() const {
    if (d_ >= data_.size()) FailData("Stream read error");
    return static_cast<uint8_t>(data_[d_]);
  }
  std::string_view DataBytes(size_t n) {
    // Compares with what is left instead of adding to d_, so a huge n cannot wrap round. d_ has
    // not moved when this fails, so the offset named is where the read began.
    if (data_.size() - d_ < n) FailData("Stream read error");
    const std::string_view bytes = data_.substr(d_, n);
    d_ += n;
    return bytes;
  }
  uint8_t StrucByte() {
    if (s_ >= struc_.size()) FailStruc("Stream read error");
    return static_cast<uint8_t>(struc_[s_++]);
  }
  std::string_view StrucBytes(size_t n) {
    if (struc_.size() - s_ < n) FailStruc("Stream read error");
    const std::string_view bytes = struc_.substr(s_, n);
    s_ += n;
    return bytes;
  }

  // strucAt already counts from the start of the stream, while dataAt counts within the data part
  // and gets dataBase_ added below. Callers therefore pass 4 + s_ for the one and plain d_ for the
  // other.
  void Line(const std::string& text, size_t strucAt, size_t dataAt, const std::string& note) {
    out_.append(static_cast<size_t>(indent_) * 2, ' ');
    out_ += text;
    std::string comment = note;
    if (raw_) {
      std::string where;
      if (strucAt != kNone) where += "s@" + std::to_string(strucAt);
      if (dataAt != kNone) where += (where.empty() ? "d@" : " d@") + std::to_string(dataBase_ + dataAt);
      // A line that touches the struc part alone also shows the current level; an end line has its
      // own level in its text.
      if (strucAt != kNone && dataAt == kNone && text.rfind("end ", 0) != 0)
        where += " level " + std::to_string(level_);
      comment = comment.empty() ? where : where + ", " + comment;
    }
    if (!comment.empty()) {
      out_ += "  # ";
      for (unsigned char c : comment) {  // a comment stays on its line
        if (c < 32) {
          char buf[5];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out_ += buf;
        } else {
          out_ += static_cast<char>(c);
        }
      }
    }
    out_ += '\n';
  }

  std::string TopNote() const {
    if (!top_) return "";
    if (top_->InheritsFrom(classes::TComponent::StaticClass())) return "component tree";
    if (top_->InheritsFrom(standart::TSortCollection::StaticClass())) return "sorted collection";
    if (top_->InheritsFrom(standart::TIdentItem::StaticClass())) return "keyed item";
    return "object";
  }

  static const TClass* ItemClassOf(const TClass* cls) {
    if (!cls) return nullptr;
    if (cls->InheritsFrom(standart::TIdentItem::StaticClass())) return cls;
    if (!cls->InheritsFrom(standart::TSortCollection::StaticClass()) || !cls->CanCreate()) return nullptr;
    // ItemClass is asked of an object, so one is made for the question and freed on return. The
    // cast holds because InheritsFrom was tested above; a class that cannot be created gives no
    // item class.
    std::unique_ptr<classes::TObject> probe(cls->Create());
    return static_cast<standart::TSortCollection*>(probe.get())->ItemClass();
  }

  class Depth {
   public:
    // Held while a component, a run of properties, a run of items or a list is open, and given
    // back on leaving, so the recursion is bounded whatever the bytes say. A component counts once
    // itself and once more while its properties are walked.
    explicit Depth(Walker& w) : w_(w) {
      if (++w_.depth_ > kMaxDepth) w_.FailData("Object stream nested too deeply");
    }
    ~Depth() { --w_.depth_; }

   private:
    Walker& w_;
  };

  bool AtSignature() const { return data_.compare(d_, 4, "TPF0") == 0; }

  // A component tree: the signature, then its root component. `head` is "Name = " for a tree embedded in a
  // property, empty at the top.
  void Tree(const std::string& head, size_t strucAt) {
    const size_t at = d_;
    d_ += 4;
    // An embedded tree sets treeRoot_ to its own root class. Without putting the old one back,
    // later children of the outer tree would be looked up through the wrong root.
    const TClass* keptRoot = treeRoot_;
    Component(head, strucAt, at, true);
    treeRoot_ = keptRoot;
  }

  // One component: "component", its prefix flags, class and name; its properties and children indented; Null.
  void Component(const std::string& head, size_t strucAt, size_t at, bool root) {
    Depth depth(*this);
    std::string flags;
    // A byte from F0 to FF is a prefix byte with flags in its low four bits; another byte is
    // already the length of the class name.
    if ((PeekData() & 0xF0) == 0xF0) {
      const uint8_t bits = static_cast<uint8_t>(DataBytes(1)[0]) & 0x0F;
      // A prefix byte without flags differs from no prefix byte, and this word is what lets Build
      // write F0 again.
      if (bits == 0) flags += "noflags ";
      if (bits & classes::ffInherited) flags += "inherited ";
      if (bits & classes::ffChildPos) flags += "position " + Simple(Meaning{}) + " ";
      if (bits & classes::ffInline) flags += "inline ";
      if (bits & 8) flags += "flag8 ";
    }
    const std::string className(DataBytes(static_cast<uint8_t>(DataBytes(1)[0])));
    const std::string name(DataBytes(static_cast<uint8_t>(DataBytes(1)[0])));
    const TClass* cls = nullptr;
    std::string note;
    if (!raw_) {
      // As the reader finds it: the class of a field of the root's class, or the registered one.
      if (!root && treeRoot_) cls = treeRoot_->Properties().FindFieldClass(className);
      if (!cls) cls = classes::GetClass(className);
      if (!cls) note = "class not registered";
      // Set before the properties and children are walked, since the children look up their
      // classes through it.
      if (root) treeRoot_ = cls;
    }
    Line(head + "component " + flags + Printable(className) + " " + Printable(name), strucAt, at, note);
    ++indent_;
    Properties(cls);
    while (PeekData() != 0) Component("", kNone, d_, false);
    Line("Null", kNone, d_++, "");
    --indent_;
  }

  // The properties of one object up to its end: struc names and end markers, or name and value pairs in plain form.
  void Properties(const TClass* cls) {
    Depth depth(*this);
    // In plain form names and values alternate in the data part, and a zero byte where the length
    // of a name would stand ends them. The struc part is not read, so s_ stays where it is.
    if (plain_) {
      while (PeekData() != 0) {
        const size_t at = d_;
        const uint8_t n = static_cast<uint8_t>(DataBytes(1)[0]);
        const std::string name(DataBytes(n));
        ValueLine("inline " + Printable(name) + " = ", kNone, at, Resolve(cls, name));
      }
      Line("Null", kNone, d_++, "");
      return;
    }
    for (;;) {
      const size_t at = 4 + s_;
      const uint8_t n = StrucByte();
      if (n == 0) {
        // A zero length is followed by a level. Only the marker of the current level ends this
        // object; markers of other levels are printed and the walk goes on.
        const uint8_t level = StrucByte();
        Line("end " + std::to_string(level), at, kNone, "");
        if (level == level_) return;
        continue;
      }
      const std::string name(StrucBytes(n));
      ValueLine(Printable(name) + " = ", at, d_, Resolve(cls, name));
    }
  }

  // Names are written as they stand when they are plain words, else quoted.
  static std::string Printable(std::string_view name) {
    // An empty name is not plain: it has to show as two quotes, or a component line would lack one
    // of its last two words.
    bool plain = !name.empty();
    for (char c : name) {
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) plain = false;
    }
    return plain ? std::string(name) : Quoted(name);
  }

  // The published property a name stands for, following dotted paths through the classes of object values.
  static Meaning Resolve(const TClass* cls, std::string_view name) {
    Meaning m;
    m.owner = cls;
    size_t start = 0;
    // Font.Size looks up Font in cls, moves on to the class of that property and leaves Size for
    // the lookup after the loop. When a step is not found or is no object, cls turns null, the
    // loop ends, and the result has neither owner nor property.
    for (size_t dot = name.find('.'); cls && dot != std::string_view::npos; dot = name.find('.', start)) {
      const PropInfo* p = classes::FindProperty(cls, name.substr(start, dot - start));
      cls = p && p->ValueKind() == PropValueKind::Object ? p->PropType()->ClassType() : nullptr;
      start = dot + 1;
    }
    m.owner = cls;
    if (cls) m.prop = classes::FindProperty(cls, name.substr(start));
    return m;
  }

  void Items(size_t schema, const TClass* itemClass) {
    Depth depth(*this);
    int count = 0;
    while (PeekData() != 0) {
      // The struc part holds the names of the items once, so each item reads them again from the
      // same offset. The last item leaves s_ behind them.
      if (!plain_) s_ = schema;
      const size_t at = d_;
      std::string line = "item";
      const uint8_t tag = PeekData();
      if (tag == classes::tagInt8 || tag == classes::tagInt16 || tag == classes::tagInt32) {
        line += " " + Simple(Meaning{});
      }
      if (PeekData() != classes::tagList) FailData("an item does not begin with tagList");
      ++d_;
      Line(line, kNone, at, "");
      ++indent_;
      Properties(itemClass);
      --indent_;
      ++count;
    }
    Line("Null", kNone, d_++, "");
    // With no item nothing has read the item names, and they still lie ahead of s_. Unless they
    // are passed, the next property of the outer object would take its name from them.
    if (count == 0 && !plain_) ToEndOfLevel();
  }

  // Forward past the end marker of the level, as the reader does where a collection has no item.
  void ToEndOfLevel() {
    for (;;) {
      const size_t at = 4 + s_;
      const uint8_t n = StrucByte();
      if (n == 0) {
        const uint8_t level = StrucByte();
        Line("end " + std::to_string(level), at, kNone, "passed over");
        if (level == level_) return;
        continue;
      }
      // The tilde marks a name that has no value in the data part; Build writes it to the struc
      // part alone.
      Line("~" + Printable(StrucBytes(n)), at, kNone, "passed over");
    }
  }

  // One value after `head` ("Name = " or "inline Name = " or nothing): a line of its own, or an opening line, the
  // lines of the list or collection and its closing Null.
  void ValueLine(const std::string& head, size_t strucAt, size_t dataAt, const Meaning& meaning) {
    // Tested before the tag, since the first byte of the signature would otherwise print as Tag
    // 84.
    if (AtSignature()) {
      Tree(head, strucAt);  // a component embedded as a tree of its own
      return;
    }
    const uint8_t tag = PeekData();
    if (tag == classes::tagCollection) {
      ++d_;
      Line(head + "Collection", strucAt, dataAt, "");
      ++indent_;
      const uint8_t kept = level_;
      // A collection nested in the struc part has end markers of the next level: inside an object
      // at 1 its own are 2. Properties and Items stop at level_, so it is raised before both and
      // put back after them.
      if (!plain_) ++level_;
      const TClass* cls = meaning.prop ? meaning.prop->PropType()->ClassType() : nullptr;
      // Own properties: names up to the end marker, or in plain form name and value pairs and their Null.
      if (!plain_ || PeekData() >= classes::tagInt8) Properties(cls);
      Items(s_, ItemClassOf(cls));
      level_ = kept;
      --indent_;
      return;
    }
    if (tag == classes::tagList) {
      ++d_;
      Line(head + "List", strucAt, dataAt, "");
      ++indent_;
      Depth depth(*this);
      if (meaning.prop && meaning.prop->ValueKind() == PropValueKind::Object) {
        // An object value in plain form: its names inline.
        const bool kept = plain_;
        // Holds for everything below this value, so nested collections leave the struc part alone
        // too; the old state comes back afterwards.
        plain_ = true;
        Properties(meaning.prop->PropType()->ClassType());
        plain_ = kept;
      } else {
        while (PeekData() != 0) ValueLine("", kNone, d_, Meaning{});
        Line("Null", kNone, d_++, "");
      }
      --indent_;
      return;
    }
    std::string note;
    const std::string value = Simple(meaning, &note);
    if (meaning.prop && tag == classes::tagIdent && meaning.prop->ValueKind() == PropValueKind::Object && !raw_) {
      note = "reference";  // a name path from the tree's lookup root
    }
    // The class is known but has no such published property. The array of stored values is one
    // such case and gets its content as the note; other names are said to be not published.
    if (meaning.owner && !meaning.prop && !raw_ && !head.empty()) {
      note = StoredValues(meaning.owner, head, value);
      if (note.empty()) note = "not published by " + std::string(meaning.owner->ClassName()) + " (declared or unknown)";
    }
    Line(head + value, strucAt, dataAt, note);
  }

  // A value without lists or collections, taken from the data part; `note` says what it means to the property.
  std::string Simple(const Meaning& meaning, std::string* note = nullptr) {
    const uint8_t tag = static_cast<uint8_t>(DataBytes(1)[0]);
    // A raw dump says nothing about the meaning of ordinals, which needs the property. Floats,
    // currency and dates need no property and get their notes in both kinds of dump.
    const PropInfo* p = raw_ ? nullptr : meaning.prop;
    std::string said;
    std::string text;
    switch (tag) {
      case classes::tagNull:
        text = "Null";
        break;
      case classes::tagFalse:
        text = "False";
        break;
      case classes::tagTrue:
        text = "True";
        break;
      case classes::tagNil:
        text = "Nil";
        break;
      case classes::tagInt8:
      case classes::tagInt16:
      case classes::tagInt32:
      case classes::tagInt64: {
        const size_t size = tag == classes::tagInt8    ? 1
                            : tag == classes::tagInt16 ? 2
                            : tag == classes::tagInt32 ? 4
                                                       : 8;
        const int64_t v = LittleEndian(DataBytes(size));
        // The tag itself is the index, so the table rests on Int8, Int16 and Int32 being tags 2 to
        // 4; Int64 is named apart.
        static const char* const kNames[] = {"", "", "Int8", "Int16", "Int32"};
        text = std::string(tag == classes::tagInt64 ? "Int64" : kNames[tag]) + " " + std::to_string(v);
        if (p) said = Noted([&] { return rtl::AnsiString(OrdinalMeaning(p, v)); });
        break;
      }
      case classes::tagExtended: {
        rtl::Float80 f;
        std::memcpy(f.bytes.data(), DataBytes(10).data(), 10);
        // These bytes are what Build reads back. The decimal form goes through double and may
        // round, so it is a note only.
        text = "Extended " + Hex(std::string_view(reinterpret_cast<const char*>(f.bytes.data()), 10));
        said = Noted([&] { return rtl::FloatToStr(f.ToDouble()); });
        break;
      }
      case classes::tagSingle: {
        const std::string_view b = DataBytes(4);
        text = "Single " + Hex(b);
        said = Noted([&] { return rtl::FloatToStr(std::bit_cast<float>(static_cast<uint32_t>(LittleEndian(b)))); });
        break;
      }
      case classes::tagCurrency: {
        const int64_t v = LittleEndian(DataBytes(8));
        text = "Currency " + std::to_string(v);
        said = Noted([&] { return rtl::CurrToStr(v); });
        break;
      }
      case classes::tagDate: {
        const std::string_view b = DataBytes(8);
        text = "Date " + Hex(b);
        said = Noted([&] { return rtl::DateTimeToStr(std::bit_cast<double>(static_cast<uint64_t>(LittleEndian(b)))); });
        break;
      }
      case classes::tagString:
      case classes::tagIdent:
      case classes::tagLString: {
        const size_t n = tag == classes::tagLString ? Length32() : static_cast<uint8_t>(DataBytes(1)[0]);
        const std::string_view chars = DataBytes(n);
        text = std::string(tag == classes::tagString  ? "String "
                           : tag == classes::tagIdent ? "Ident "
                                                      : "LString ") +
               Quoted(chars);
        if (HasHighBytes(chars)) said = Noted([&] { return rtl::AnsiString("\"" + rtl::ToUtf8(chars) + "\""); });
        break;
      }
      case classes::tagWString: {
        const size_t n = Length32();
        const std::string_view b = DataBytes(2 * n);
        // Made after DataBytes has shown that 2 * n bytes are there, so a false count fails before
        // it can ask for memory. The mask in the loop drops the sign extension: 00 D8 reads as
        // -10240 and has to become D800.
        std::u16string chars(n, u'\0');
        for (size_t i = 0; i < n; ++i) chars[i] = static_cast<char16_t>(LittleEndian(b.substr(2 * i, 2)) & 0xFFFF);
        text = "WString " + QuotedWide(chars);
        break;
      }
      case classes::tagBinary: {
        const size_t n = Length32();
        text = "Binary " + Hex(DataBytes(n));
        said = std::to_string(n) + " bytes";
        break;
      }
      case classes::tagSet: {
        text = "Set";
        for (uint8_t n = static_cast<uint8_t>(DataBytes(1)[0]); n != 0; n = static_cast<uint8_t>(DataBytes(1)[0])) {
          text += " " + Quoted(DataBytes(n));
        }
        break;
      }
      case classes::tagList:
      case classes::tagCollection:
        FailData("a list or collection where a single value belongs");
      default:
        if (tag >= 0x80) {
          // Steps back over the tag, so that the failure names the offset of the tag itself.
          --d_;
          FailData("tag " + std::to_string(tag) + " is not a tag of this format");
        }
        text = "Tag " + std::to_string(tag);  // a tag this format does not define: nothing follows it
        break;
    }
    if (note) *note = said;
    return text;
  }

  // A comment for a value; a value that has no readable form (a date out of range) just has none.
  template <class F>
  static std::string Noted(F f) {
    try {
      return f().ToStd();
    } catch (const std::exception&) {
      return "";
    }
  }

  // What a stored typed-value array ("VarArray" of tVarRecsStorage) holds, read by the storage itself.
  static std::string StoredValues(const TClass* owner, const std::string& head, const std::string& value) {
    // Works from the printed value, turning the digits behind Binary back into bytes. An empty
    // result means that this is not the stored array and leaves the caller to its own note.
    if (!owner->InheritsFrom(storage::tVarRecsStorage::StaticClass()) || head != "VarArray = " ||
        value.rfind("Binary ", 0) != 0) {
      return "";
    }
    std::string bytes;
    for (size_t i = 7; i + 1 < value.size(); i += 2)
      bytes += static_cast<char>(std::stoi(value.substr(i, 2), nullptr, 16));
    storage::tVarRecsStorage storage;
    rtl::TViewStream stream(bytes);
    try {
      storage.ReadVarArray(stream);
    } catch (const std::exception& e) {
      return std::string("stored values that do not read: ") + e.what();
    }
    std::string said = std::to_string(storage.Values.Length()) + " stored values:";
    for (size_t i = 0; i < storage.Values.Length(); ++i) {
      const rpc::TVarRec& v = storage.Values[i];
      said += i ? ", " : " ";
      switch (v.VType) {
        case rpc::vkInteger:
          said += "integer " + std::to_string(v.VInteger);
          break;
        case rpc::vkBoolean:
          said += v.VBoolean ? "true" : "false";
          break;
        case rpc::vkObject:
          said += v.VObject ? "object " + std::string(v.VObject->ClassName()) : "no object";
          break;
        case rpc::vkCurrency:
          said += "currency " + rtl::CurrToStr(*v.VCurrency).ToStd();
          break;
        case rpc::vkInt64:
          said += "int64 " + std::to_string(*v.VInt64);
          break;
        case rpc::vkExtended:
          said += "extended " + rtl::FloatToStr(v.VExtended->ToDouble()).ToStd();
          break;
        default:
          // Kinds without a case of their own are tried as text; where that throws, the number of
          // the kind is shown and the loop goes on.
          try {
            said += "text " + Quoted(rpc::ValueAsText(v).View());
          } catch (const std::exception&) {
            said += "tag " + std::to_string(v.VType);
          }
      }
    }
    return said;
  }

  size_t Length32() {
    // Read as signed, so FF FF FF FF is -1 and fails. A count beyond the bytes left fails here
    // too, before a caller uses it; for WString, whose units take two bytes, DataBytes checks
    // again.
    const int64_t n = LittleEndian(DataBytes(4));
    if (n < 0 || static_cast<uint64_t>(n) > data_.size() - d_) FailData("Stream read error");
    return static_cast<size_t>(n);
  }

  static std::string OrdinalMeaning(const PropInfo* p, int64_t v) {
    const classes::TypeInfo* type = p->PropType();
    switch (p->ValueKind()) {
      case PropValueKind::Enumeration: {
        const std::string_view name = type->EnumName(v);
        return name.empty() ? "not a named value of " + std::string(type->Name()) : std::string(name);
      }
      case PropValueKind::Integer: {
        std::string_view ident;
        return type->IntToIdent(v, ident) ? std::string(ident) : "";
      }
      case PropValueKind::Set: {
        std::string names;
        // Bit i stands for element i: 5 has bits 0 and 2 and gives the names of these two
        // elements, or [0, 2] when the type has no element type.
        for (int i = 0; i < 32; ++i) {
          if ((static_cast<uint32_t>(v) >> i) & 1) {
            if (!names.empty()) names += ", ";
            names += type->elementType ? std::string(type->elementType->EnumName(i)) : std::to_string(i);
          }
        }
        return "[" + names + "]";
      }
      case PropValueKind::DateTime:
        // An integer in a date property counts milliseconds and DateTimeToStr takes days: 43200000
        // gives 0.5. The cast comes first, or the division would drop the fraction.
        return rtl::DateTimeToStr(static_cast<double>(v) / 86400000).ToStd();
      default:
        return "";
    }
  }

  // Views into the caller's bytes, which must outlive the Walker.
  std::string_view all_, struc_, data_;
  size_t dataBase_ = 0;
  // Offsets within struc_ and data_, not within the stream; neither passes the end of its part.
  size_t s_ = 0, d_ = 0;
  // The level whose end marker closes the object being walked; the top object has 1.
  uint8_t level_ = 1;
  bool plain_ = false;
  int depth_ = 0;
  bool raw_;
  bool collectionShaped_;
  const TClass* top_;
  const TClass* treeRoot_ = nullptr;  // the class of the root of the tree being walked
  std::string out_;
  int indent_ = 0;
};

// 32 bytes to a line: 70 bytes give lines of 32, 32 and 6. Build joins them again, and an empty
// rest gives no line.
void Rest(std::string& out, std::string_view rest) {
  for (size_t at = 0; at < rest.size(); at += 32) out += "rest " + Hex(rest.substr(at, 32)) + "\n";
}

}  // namespace

std::string Dump(std::string_view bytes, const DumpOptions& options) {
  if (bytes.size() < 4) throw FormatError("Stream read error: no StrucLength", 0);
  const auto strucLength = static_cast<int32_t>(LittleEndian(bytes.substr(0, 4)));
  std::string out = "# orbstream " + std::string(options.raw ? "--raw " : "") + "dump of " +
                    std::to_string(bytes.size()) + " bytes\n";
  // A length of zero or less announces no object. A negative one is printed with its number, so
  // that Build can write the same 4 bytes.
  if (strucLength <= 0) {
    out += strucLength == 0 ? "nil\n" : "nil " + std::to_string(strucLength) + "\n";
    Rest(out, bytes.substr(4));
    return out;
  }
  if (static_cast<size_t>(strucLength) > bytes.size() - 4) {
    throw FormatError("StrucLength " + std::to_string(strucLength) + " is beyond the " +
                          std::to_string(bytes.size() - 4) + " bytes that follow it",
                      0);
  }
  const auto nameLength = static_cast<uint8_t>(bytes[4]);
  // The length byte and the name must both lie in the struc part: with a strucLength of 5 a name
  // of 4 bytes fits and one of 5 does not.
  if (nameLength == 0 || 1u + nameLength > static_cast<uint32_t>(strucLength)) {
    throw FormatError("the struc part does not begin with a class name", 4);
  }
  const std::string_view className = bytes.substr(5, nameLength);
  const std::string_view firstData = bytes.substr(4 + static_cast<size_t>(strucLength), 4);
  const TClass* cls = nullptr;
  bool collectionShaped = !firstData.empty() && firstData[0] == classes::tagCollection;
  if (!options.raw) {
    cls = classes::GetClass(className);
    if (!cls) {
      throw FormatError("class " + std::string(className) + " is not registered (--raw walks it without classes)", 5);
    }
    // With a class the kind comes from its ancestry and the first data byte no longer counts; Run
    // fails when a collection lacks its tag.
    collectionShaped = cls->InheritsFrom(standart::TSortCollection::StaticClass()) ||
                       cls->InheritsFrom(standart::TIdentItem::StaticClass());
  }
  // Without classes the top object's kind comes from the bytes: a walk as an object of a kind reads it when it ends
  // where the struc part ends (StrucLength counts exactly the struc bytes of the object). A collection is tried
  // first when the data part begins with tagCollection or is empty, then a plain object; when neither reads it, the
  // first one's failure is the answer, so that a cut stream fails where the class-aware dump fails.
  auto walk = [&](bool asCollection, size_t* strucWalked) {
    // A new Walker for each try, since a failed walk leaves its offsets and output half way.
    Walker walker(bytes, options.raw, asCollection, cls);
    std::string text;
    try {
      text = walker.Run(strucLength, className);
    } catch (const FormatError&) {
      // A FormatError already has its exact offset; other exceptions get the place up to which the
      // data part had been read.
      throw;
    } catch (const std::exception& e) {
      throw FormatError(e.what(), walker.DataEnd());
    }
    if (walker.DataEnd() < bytes.size()) Rest(text, bytes.substr(walker.DataEnd()));
    if (strucWalked) *strucWalked = walker.StrucWalked();
    return text;
  };
  if (!options.raw) return out + walk(collectionShaped, nullptr);
  std::vector<bool> kinds;
  if (firstData.empty() || collectionShaped) kinds.push_back(true);
  kinds.push_back(false);
  std::optional<FormatError> failure;
  for (bool asCollection : kinds) {
    try {
      size_t walked = 0;
      std::string text = walk(asCollection, &walked);
      if (walked >= 4 + static_cast<size_t>(strucLength)) return out + text;
      // This walk read without failing but stopped short of the end of the struc part, so it
      // counts as a failure at the offset it reached.
      if (!failure) failure.emplace("the struc part goes on after the object", walked);
    } catch (const FormatError& e) {
      if (!failure) failure = e;
    }
  }
  // failure is set whenever this line is reached: kinds holds at least one entry, and a pass that
  // does not return leaves a failure behind.
  throw *failure;
}

}  // namespace orbstream
