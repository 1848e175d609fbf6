// The text form of a one-stream object of the structured object stream, for people who look at payloads: Dump
// walks the struc part and the data part in step, as the reader does, and writes one line per struc entry and data
// value; Build turns such text back into the exact bytes.
//
// Lines (indentation is for the reader of the text; '#' starts a comment, which Build ignores):
//   object NAME            the top object's class name           nil [N]      a StrucLength of 0 (or N <= 0)
//   NAME = VALUE           a name entry and its value             ~NAME        a name entry passed over
//   end N                  an end marker of level N               rest HEX     bytes after the object
//   Collection / List      a value that opens a collection or list, closed by a line Null
//   item [INTEGER]         an item of a collection: its id (when it has one) and tagList
//   inline NAME = VALUE    a name and value inline in the data part (plain form)
//   component [FLAGS] CLASS NAME   a component of a tree: its properties, its children (component lines), Null.
//                          As a value (at the top or after "NAME = ") it starts a tree, signature "TPF0" first.
//                          FLAGS, from its prefix byte: inherited, position VALUE, inline, flag8, or noflags.
// Values: Int8 N, Int16 N, Int32 N, Int64 N, String "..", LString "..", WString "..", Ident NAME, Extended HEX,
// Single HEX, Currency N, Date HEX, Binary HEX, Set "a" "b", False, True, Nil, Null, Tag N (a tag without payload),
// Bytes HEX (a value written as it stands). Texts escape '"', '\' and bytes outside 32..126 as \xNN; wide texts
// escape characters outside 32..126 as \uNNNN.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orbstream {

// Malformed input: the message and the byte offset from the start of the input (or the line number of a text).
class FormatError : public std::runtime_error {
 public:
  FormatError(const std::string& message, size_t where) : std::runtime_error(message), where_(where) {}
  size_t Where() const { return where_; }

 private:
  size_t where_;
};

struct DumpOptions {
  // Walk without the class registry: the top object's kind is taken from the bytes, and every line carries the
  // offsets of its struc entry and data value.
  bool raw = false;
};

// The text of the object at the start of `bytes`. Class-aware (not raw): the top class must be registered; values
// of known properties carry comments (enumeration, colour and set names, dates, decimal values).
std::string Dump(std::string_view bytes, const DumpOptions& options);
// The bytes of a text in the form Dump writes. FormatError names the line.
std::string Build(std::string_view text);

}  // namespace orbstream
