// The arguments of a remote call as the procedures here see them: integers and 8-bit texts, with the wire tag kept
// for error messages. The RPC glue turns the kernel's typed values into these, so the procedures need no kernel.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace relayhub {

struct CallValue {
  enum class Type { Integer, Text, Other };

  Type type = Type::Other;
  int64_t integer = 0;
  std::string text;  // Windows-1251, as on the wire
  int tag = -1;      // the typed value's tag (0 integer, 11 text, ...)

  static CallValue OfInteger(int64_t value, int tag = 0) { return {Type::Integer, value, {}, tag}; }
  static CallValue OfText(std::string value, int tag = 11) { return {Type::Text, 0, std::move(value), tag}; }
  static CallValue OfOther(int tag) { return {Type::Other, 0, {}, tag}; }
};

// A call that fails: the message is the error text the caller receives.
class CallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "an integer (tag 0)", "a text (tag 11)", "a value of tag 3".
std::string DescribeValue(const CallValue& value);

}  // namespace relayhub
