/*
 * Puts a call argument's kind and wire tag into words for error messages; the argument's own
 * content is left out.
 */
#include "tools/relayhub/callvalue.h"

namespace relayhub {

std::string DescribeValue(const CallValue& value) {
  std::string tag = "tag " + std::to_string(value.tag);
  switch (value.type) {
    case CallValue::Type::Integer: return "an integer (" + tag + ")";
    case CallValue::Type::Text: return "a text (" + tag + ")";
    case CallValue::Type::Other: break;
  }
  return "a value of " + tag;
}

}  // namespace relayhub
