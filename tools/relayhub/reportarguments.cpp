#include "tools/relayhub/reportarguments.h"

namespace relayhub {

void ReportArguments::Expect(std::initializer_list<const char*> names) const {
  if (values_.size() == names.size()) return;
  std::string message = kind_ + " expects " + std::to_string(names.size()) +
                        (names.size() == 1 ? " argument" : " arguments");
  if (names.size() > 0) {
    message += " (";
    bool first = true;
    for (const char* name : names) {
      if (!first) message += ", ";
      first = false;
      message += name;
    }
    message += ")";
  }
  throw CallError(message + " after the report kind, got " + std::to_string(values_.size()));
}

int64_t ReportArguments::Integer(size_t index, const char* name) const {
  const CallValue& v = values_[index];
  if (v.type != CallValue::Type::Integer)
    throw CallError(kind_ + ": argument " + std::to_string(index + 1) + " (" + name + ") must be an integer, got " +
                    DescribeValue(v));
  return v.integer;
}

std::string ReportArguments::Text(size_t index, const char* name, size_t maxLength) const {
  const CallValue& v = values_[index];
  std::string where = kind_ + ": argument " + std::to_string(index + 1) + " (" + name + ")";
  if (v.type != CallValue::Type::Text) throw CallError(where + " must be a text, got " + DescribeValue(v));
  if (v.text.empty()) throw CallError(where + " must not be empty");
  if (v.text.size() > maxLength)
    throw CallError(where + " is longer than " + std::to_string(maxLength) + " characters");
  return v.text;
}

std::vector<std::string> ReportArguments::Title() const {
  std::vector<std::string> title{kind_};
  for (const CallValue& v : values_) {
    switch (v.type) {
      case CallValue::Type::Integer: title.push_back(std::to_string(v.integer)); break;
      case CallValue::Type::Text: title.push_back(v.text); break;
      case CallValue::Type::Other: title.push_back("?"); break;
    }
  }
  return title;
}

}  // namespace relayhub
