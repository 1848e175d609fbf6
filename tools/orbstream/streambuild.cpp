// Build: replays the lines of a dump. Names and end markers go to the struc part where the walk first met them and
// are checked where it met them again (the items of a collection start again at their schema); values go to the
// data part; the StrucLength goes in front.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/classes/filer.h"
#include "platform/rtl/strutils.h"
#include "tools/orbstream/streamtext.h"

namespace orbstream {

namespace {

// One List, Collection or component whose closing Null has not come yet. Value and Component push
// it and the Null that ends it pops it, so the last frame is the innermost open one and decides
// how the next line reads.
struct Frame {
  bool collection = false;
  bool component = false;  // its properties, then its children, then its Null
  bool plain = false;      // opened inline: no struc part inside
  bool hasSchema = false;  // a collection's own names have ended
  // Offset in struc_ just behind the end marker of the collection's own names, where the names of
  // an item begin.
  size_t schema = 0;
  bool ownPairs = false;  // a plain collection's own name and value pairs are open
  bool fresh = true;      // nothing read inside yet
};

// Turns one text into one stream. Lines add to struc_, data_ or rest_ as they are read, and only
// Run joins these, since the StrucLength in front is not known before the end. Nothing is reset,
// so a Builder serves for a single Run.
class Builder {
 public:
  std::string Run(std::string_view text) {
    size_t start = 0;
    // With <= the empty piece behind a final newline is read too: nil and a newline have size 4,
    // and the second pass starts at 4. Line skips it, but line_ counts it, so a failure at the end
    // of the text names that line.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      ++line_;
      Line(text.substr(start, end - start));
      start = end + 1;
    }
    if (!frames_.empty()) Fail("the text ends inside a list or collection");
    if (nil_) return nilBytes_ + rest_;
    if (!hasObject_) Fail("no object line");
    // Dump reads the StrucLength as a signed 32-bit number and takes zero or less as nil, so a
    // greater size could not be read back.
    if (struc_.size() > INT32_MAX) Fail("the struc part is too long");
    const auto length = static_cast<uint32_t>(struc_.size());
    std::string out;
    // Low byte first: a struc part of 300 bytes gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out += static_cast<char>(length >> (8 * i));
    return out + struc_ + data_ + rest_;
  }

 private:
  // In Dump the second argument of FormatError is an offset in the stream; here it carries the
  // line number.
  [[noreturn]] void Fail(const std::string& what) const {
    throw FormatError("line " + std::to_string(line_) + ": " + what, line_);
  }

  static std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
  }

  // Where `what` first stands outside quoted texts; npos when it does not.
  static size_t FindOutsideQuotes(std::string_view s, std::string_view what) {
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
      // An escaped character inside quotes is stepped over, so an escaped quote does not close the
      // text and a # behind it is still text. Outside quotes a backslash means nothing.
      if (quoted && s[i] == '\\') {
        ++i;
      } else if (s[i] == '"') {
        quoted = !quoted;
      } else if (!quoted && s.compare(i, what.size(), what) == 0) {
        return i;
      }
    }
    return std::string_view::npos;
  }

  // The line without its comment ('#' outside quotes).
  static std::string_view Code(std::string_view line) {
    const size_t hash = FindOutsideQuotes(line, "#");
    return Trim(hash == std::string_view::npos ? line : line.substr(0, hash));
  }

  // Cuts the first word off s and leaves s at the next one, trimmed. Quotes are not looked at, so
  // a quoted name with a blank inside has to be taken by Name or Text from the uncut line.
  static std::string_view Word(std::string_view& s) {
    s = Trim(s);
    size_t n = 0;
    while (n < s.size() && s[n] != ' ' && s[n] != '\t') ++n;
    const std::string_view word = s.substr(0, n);
    s = Trim(s.substr(n));
    return word;
  }

  bool InPlain() const { return !frames_.empty() && frames_.back().plain; }

  void Line(std::string_view raw) {
    std::string_view s = Code(raw);
    if (s.empty()) return;
    if (nil_ && s.rfind("rest", 0) != 0) Fail("nothing but rest lines follow nil");
    const bool firstInFrame = !frames_.empty() && frames_.back().fresh;
    if (!frames_.empty()) frames_.back().fresh = false;
    std::string_view rest = s;
    const std::string_view word = Word(rest);
    if (word == "nil") {
      if (hasObject_) Fail("nil after the object");
      int64_t length = 0;
      // A bare nil is length 0; a number must be zero or less, since a positive StrucLength
      // announces an object.
      if (!rest.empty() && (!rtl::TryStrToInt64(rest, length) || length > 0 || length < INT32_MIN)) Fail("bad nil");
      nil_ = true;
      for (int i = 0; i < 4; ++i) nilBytes_ += static_cast<char>(static_cast<uint32_t>(length) >> (8 * i));
    } else if (word == "object") {
      if (hasObject_) Fail("a second object line");
      hasObject_ = true;
      StrucName(Name(rest));
    } else if (word == "rest") {
      rest_ += Hex(rest);
    } else if (word == "strucrest") {
      struc_ += Hex(rest);
    } else if (word == "end") {
      int64_t level = 0;
      if (!rtl::TryStrToInt64(rest, level) || level < 0 || level > 255) Fail("bad end marker level");
      StrucEnd(static_cast<uint8_t>(level));
    } else if (word == "item") {
      if (frames_.empty() || !frames_.back().collection) Fail("an item outside a collection");
      Frame& f = frames_.back();
      if (f.ownPairs) Fail("an item before the end of the collection's own properties");
      if (!f.plain) {
        if (!f.hasSchema) Fail("an item before the end marker of the collection's own properties");
        // Back to the start of the item names. On new ground the first item adds its entries; the
        // second starts at the same offset, and there each entry must match. With the schema at 40
        // and 20 bytes of names, both items run from 40 to 60 and struc_ holds the names once.
        cursor_ = f.schema;
      }
      if (!rest.empty()) Value(rest, false);
      data_ += static_cast<char>(classes::tagList);
    } else if (word == "inline") {
      if (!InPlain()) Fail("an inline name outside a value in plain form");
      Frame& f = frames_.back();
      // A plain collection that begins with names: its own properties, up to their Null.
      if (f.collection && firstInFrame) f.ownPairs = true;
      const size_t eq = FindAssign(rest);
      if (eq == std::string_view::npos) Fail("an inline name without ' = '");
      const std::string name = Name(rest.substr(0, eq));
      if (name.size() > 255) Fail("a name longer than 255 bytes");
      data_ += static_cast<char>(name.size());
      data_ += name;
      Value(rest.substr(eq + 3), true);
    } else if (word == "Null") {
      if (frames_.empty()) Fail("Null outside a list or collection");
      Frame& f = frames_.back();
      data_ += '\0';
      if (f.ownPairs) {
        f.ownPairs = false;
        f.hasSchema = true;
      } else {
        frames_.pop_back();
      }
    } else if (word[0] == '~') {
      // A struc name without a value, as Dump prints for the item names of a collection that has
      // no items. It is read from s instead of word, since a quoted name may hold blanks.
      StrucName(Name(s.substr(1)));
    } else if (const size_t eq = FindAssign(s); eq != std::string_view::npos) {
      if (InPlain()) Fail("a struc name inside a value in plain form (inline names are written 'inline NAME = ')");
      StrucName(Name(s.substr(0, eq)));
      Value(s.substr(eq + 3), false);
    } else if (word == "Collection" && frames_.empty() && hasObject_ && data_.empty()) {
      Value(s, false);  // the top collection
    } else if (word == "component" && frames_.empty() && hasObject_ && data_.empty()) {
      Value(s, false);  // the top component tree
    } else if (word == "component" && !frames_.empty() && frames_.back().component) {
      // A child belongs to the tree already open, so it goes to Component directly and gets no
      // TPF0 signature, which Value would write.
      Component(rest);  // a child
    } else {
      if (frames_.empty() || frames_.back().collection) Fail("a value without a name: " + std::string(s));
      Value(s, false);
    }
  }

  // The " = " between a name and its value; npos for a value alone.
  static size_t FindAssign(std::string_view s) { return FindOutsideQuotes(s, " = "); }

  // A name as it stands, or quoted.
  std::string Name(std::string_view s) {
    s = Trim(s);
    if (!s.empty() && s.front() == '"') return Text(s);
    if (s.empty()) Fail("an empty name");
    return std::string(s);
  }

  void StrucName(const std::string& name) {
    // One length byte goes before the name, and a zero there begins an end marker, so neither 0
    // nor 256 bytes can be written.
    if (name.empty() || name.size() > 255) Fail("a name must have 1 to 255 bytes");
    const std::string entry = static_cast<char>(name.size()) + name;
    StrucEntry(entry);
  }

  void StrucEnd(uint8_t level) {
    // The explicit length 1 keeps the zero byte, at which a plain literal would end. Level 2 gives
    // 00 02.
    StrucEntry(std::string("\0", 1) + static_cast<char>(level));
    if (!frames_.empty() && frames_.back().collection && !frames_.back().plain && !frames_.back().hasSchema) {
      // The first end marker in an open collection closes its own names. StrucEntry has already
      // moved cursor_ behind it, and that is where the items start; later end markers belong to
      // items and leave schema alone.
      frames_.back().hasSchema = true;
      frames_.back().schema = cursor_;
    }
  }

  // Where the walk was in ground it had covered, the entry must be the one there; past it, the entry is new.
  void StrucEntry(const std::string& entry) {
    if (InPlain()) Fail("a struc entry inside a value in plain form");
    // cursor_ never passes the end of struc_: it moves over bytes that matched or along with the
    // bytes just added. An entry that would run over the end cannot match, since compare then sees
    // fewer bytes than the entry has.
    if (cursor_ < struc_.size()) {
      if (struc_.compare(cursor_, entry.size(), entry) != 0) Fail("the schema holds another entry here");
    } else {
      struc_ += entry;
    }
    cursor_ += entry.size();
  }

  std::string Hex(std::string_view s) {
    s = Trim(s);
    if (s.size() % 2) Fail("an odd number of hexadecimal digits");
    std::string out;
    for (size_t i = 0; i < s.size(); i += 2) {
      int hi = Digit(s[i]), lo = Digit(s[i + 1]);
      if (hi < 0 || lo < 0) Fail("not a hexadecimal digit");
      out += static_cast<char>(hi * 16 + lo);
    }
    return out;
  }
  static int Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  }

  // A quoted text: \" \\ \xNN (and \uNNNN when `wide`, giving UTF-16 code units).
  std::string Text(std::string_view s, std::u16string* wide = nullptr, size_t* used = nullptr) {
    // Reads up to the closing quote. Through used the caller learns where to go on, which lets Set
    // and Component take several texts from one line.
    if (s.empty() || s.front() != '"') Fail("a text must be quoted");
    std::string out;
    size_t i = 1;
    for (;; ++i) {
      if (i >= s.size()) Fail("an unterminated text");
      const char c = s[i];
      if (c == '"') break;
      if (c != '\\') {
        out += c;
        if (wide) *wide += static_cast<char16_t>(static_cast<unsigned char>(c));
        continue;
      }
      if (++i >= s.size()) Fail("an unterminated text");
      const char e = s[i];
      if (e == '"' || e == '\\') {
        out += e;
        if (wide) *wide += static_cast<char16_t>(e);
      } else if (e == 'x' && i + 2 < s.size()) {
        const std::string b = Hex(s.substr(i + 1, 2));
        out += b;
        if (wide) *wide += static_cast<char16_t>(static_cast<unsigned char>(b[0]));
        i += 2;
      } else if (e == 'u' && wide && i + 4 < s.size()) {
        const std::string b = Hex(s.substr(i + 1, 4));
        *wide += static_cast<char16_t>(static_cast<unsigned char>(b[0]) << 8 | static_cast<unsigned char>(b[1]));
        i += 4;
      } else {
        Fail("an unknown escape in a text");
      }
    }
    if (used) *used = i + 1;
    return out;
  }

  // Writes the low bytes of v, lowest first. Callers cast signed numbers to unsigned, which keeps
  // two's complement: Int16 -2 gives FE FF.
  void LittleEndian(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) data_ += static_cast<char>(v >> (8 * i));
  }

  // Writes one value to the data part. A List or Collection writes its tag alone and pushes a
  // frame, which the lines after it fill until Null; a component opens a frame too. The other
  // words are finished within their line.
  void Value(std::string_view s, bool inPlain) {
    std::string_view rest = s;
    const std::string_view word = Word(rest);
    // The range is checked before the cast, so LittleEndian does not cut off bits that matter:
    // Int8 200 fails instead of turning into -56.
    auto integer = [&](int64_t min, int64_t max) {
      int64_t v = 0;
      if (!rtl::TryStrToInt64(rest, v) || v < min || v > max) Fail("bad " + std::string(word) + " value");
      return v;
    };
    // Floating-point content is given as its stored bytes, so no rounding through decimal digits
    // can change it.
    auto fixedHex = [&](size_t n) {
      const std::string b = Hex(rest);
      if (b.size() != n) Fail(std::string(word) + " takes " + std::to_string(n) + " bytes");
      data_ += b;
    };
    using namespace classes;
    if (word == "Null") {
      data_ += static_cast<char>(tagNull);
    } else if (word == "False" || word == "True" || word == "Nil") {
      data_ += static_cast<char>(word == "False" ? tagFalse : word == "True" ? tagTrue : tagNil);
    } else if (word == "Int8") {
      data_ += static_cast<char>(tagInt8);
      LittleEndian(static_cast<uint64_t>(integer(-128, 127)), 1);
    } else if (word == "Int16") {
      data_ += static_cast<char>(tagInt16);
      LittleEndian(static_cast<uint64_t>(integer(-32768, 32767)), 2);
    } else if (word == "Int32") {
      data_ += static_cast<char>(tagInt32);
      LittleEndian(static_cast<uint64_t>(integer(INT32_MIN, INT32_MAX)), 4);
    } else if (word == "Int64") {
      data_ += static_cast<char>(tagInt64);
      LittleEndian(static_cast<uint64_t>(integer(INT64_MIN, INT64_MAX)), 8);
    } else if (word == "Currency") {
      data_ += static_cast<char>(tagCurrency);
      LittleEndian(static_cast<uint64_t>(integer(INT64_MIN, INT64_MAX)), 8);
    } else if (word == "Extended") {
      data_ += static_cast<char>(tagExtended);
      fixedHex(10);
    } else if (word == "Single") {
      data_ += static_cast<char>(tagSingle);
      fixedHex(4);
    } else if (word == "Date") {
      data_ += static_cast<char>(tagDate);
      fixedHex(8);
    } else if (word == "String" || word == "Ident" || word == "LString") {
      const std::string t = Text(rest);
      if (word == "LString") {
        if (t.size() > INT32_MAX) Fail("a text too long");
        data_ += static_cast<char>(tagLString);
        LittleEndian(t.size(), 4);
      } else {
        if (t.size() > 255) Fail(std::string(word) + " holds at most 255 bytes (LString holds more)");
        data_ += static_cast<char>(word == "String" ? tagString : tagIdent);
        data_ += static_cast<char>(t.size());
      }
      data_ += t;
    } else if (word == "WString") {
      std::u16string w;
      Text(rest, &w);
      data_ += static_cast<char>(tagWString);
      LittleEndian(w.size(), 4);
      for (char16_t c : w) LittleEndian(c, 2);
    } else if (word == "Binary") {
      const std::string b = Hex(rest);
      data_ += static_cast<char>(tagBinary);
      LittleEndian(b.size(), 4);
      data_ += b;
    } else if (word == "Set") {
      data_ += static_cast<char>(tagSet);
      // Each element is stored behind its length byte, and the zero byte after the loop ends the
      // set, which is why an empty element is refused. The elements "a" and "bc" give 01 61 02 62
      // 63 00 behind the tag.
      while (!(rest = Trim(rest)).empty()) {
        size_t used = 0;
        const std::string name = Text(rest, nullptr, &used);
        if (name.empty() || name.size() > 255) Fail("a set element must have 1 to 255 bytes");
        data_ += static_cast<char>(name.size());
        data_ += name;
        rest = rest.substr(used);
      }
      data_ += '\0';
    } else if (word == "Tag") {
      const int64_t tag = integer(0, 255);
      if (tag <= kLastValueTag) Fail("Tag is for tags this format does not define");
      data_ += static_cast<char>(tag);
    } else if (word == "Bytes") {
      data_ += Hex(rest);
    } else if (word == "component") {
      data_ += "TPF0";  // a component as a value starts a tree of its own
      Component(rest);
    } else if (word == "List" || word == "Collection") {
      if (frames_.size() >= static_cast<size_t>(TReader::kMaxNesting)) Fail("nested too deeply");
      data_ += static_cast<char>(word == "List" ? tagList : tagCollection);
      Frame f;
      f.collection = word == "Collection";
      f.plain = inPlain || InPlain();
      frames_.push_back(f);
    } else {
      Fail("not a value: " + std::string(s));
    }
  }

  // A component's head after the word "component": its prefix flags (noflags, inherited, position VALUE, inline,
  // flag8), then its class and its name, the last two words.
  void Component(std::string_view rest) {
    if (frames_.size() >= static_cast<size_t>(classes::TReader::kMaxNesting)) Fail("nested too deeply");
    std::vector<std::string> words;
    for (rest = Trim(rest); !rest.empty(); rest = Trim(rest)) {
      if (rest.front() == '"') {
        size_t used = 0;
        words.push_back(Text(rest, nullptr, &used));
        rest = rest.substr(used);
      } else {
        words.emplace_back(Word(rest));
      }
    }
    if (words.size() < 2) Fail("a component needs a class and a name");
    // Minus one means that no prefix byte is written. The word noflags raises it to 0, which
    // writes a bare F0, so the two cases stay apart.
    int prefix = -1;
    std::string position;
    // The last two words are class and name and are not read as flags: with inherited TEdit Edit1,
    // three words, the loop sees index 0 only.
    for (size_t i = 0; i + 2 < words.size(); ++i) {
      const std::string& w = words[i];
      prefix = std::max(prefix, 0);
      if (w == "inherited") {
        prefix |= classes::ffInherited;
      } else if (w == "inline") {
        prefix |= classes::ffInline;
      } else if (w == "flag8") {
        prefix |= 8;
      } else if (w == "position" && i + 4 < words.size()) {
        prefix |= classes::ffChildPos;
        // The two words behind position form a value: position Int8 3 TEdit Edit1 has five words,
        // gives up Int8 3 here and keeps its class and name.
        position = words[i + 1] + " " + words[i + 2];
        i += 2;
      } else if (w != "noflags") {
        Fail("not a component flag: " + w);
      }
    }
    // The high four bits F tell a prefix byte from the length byte of the class name: flag8 alone
    // gives F8.
    if (prefix >= 0) data_ += static_cast<char>(0xF0 | prefix);
    if (!position.empty()) Value(position, false);
    for (size_t i = words.size() - 2; i < words.size(); ++i) {
      if (words[i].size() > 255) Fail("a class or component name longer than 255 bytes");
      data_ += static_cast<char>(words[i].size());
      data_ += words[i];
    }
    Frame f;
    f.component = true;
    f.plain = InPlain();
    f.ownPairs = f.plain;  // in plain form the properties end with a Null of their own
    frames_.push_back(f);
  }

  std::string struc_, data_, rest_, nilBytes_;
  // Offset of the next struc entry. At the end of struc_ entries are added, before it they are
  // checked.
  size_t cursor_ = 0;
  std::vector<Frame> frames_;
  bool hasObject_ = false;
  bool nil_ = false;
  size_t line_ = 0;
};

}  // namespace

// A fresh Builder for each text, since Run leaves its state behind. Throws FormatError with the
// line number when the text does not build.
std::string Build(std::string_view text) { return Builder().Run(text); }

}  // namespace orbstream
