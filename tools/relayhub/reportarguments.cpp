/*
 * Gives report builders their arguments by position and turns a wrong count, type or length into a
 * CallError that tells the client what to correct. Expect has to run first, because Integer and
 * Text index the values without a range check of their own. WriteTitle then repeats the accepted
 * arguments at the head of the report.
 */
#include "tools/relayhub/reportarguments.h"

namespace relayhub {

void ReportArguments::Expect(std::initializer_list<const char*> names) const {
  if (values_.size() == names.size()) return;
  // With two names and one value the message reads "<kind> expects 2 arguments (a, b) after the
  // report kind, got 1".
  std::string message = KindName() + " expects " + std::to_string(names.size()) +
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
    throw CallError(KindName() + ": argument " + std::to_string(index + 1) + " (" + name + ") must be an integer, got " +
                    DescribeValue(v));
  return v.integer;
}

std::string ReportArguments::Text(size_t index, const char* name, size_t maxLength) const {
  const CallValue& v = values_[index];
  std::string where = KindName() + ": argument " + std::to_string(index + 1) + " (" + name + ")";
  if (v.type != CallValue::Type::Text) throw CallError(where + " must be a text, got " + DescribeValue(v));
  if (v.text.empty()) throw CallError(where + " must not be empty");
  // size() counts bytes, so a character that takes several bytes uses up that many of maxLength.
  if (v.text.size() > maxLength)
    throw CallError(where + " is longer than " + std::to_string(maxLength) + " characters");
  return v.text;
}

void ReportArguments::WriteTitle(ReportWriter& report) const {
  report.Text(kind_);
  for (const CallValue& v : values_) {
    switch (v.type) {
      case CallValue::Type::Integer: report.Integer(v.integer); break;
      case CallValue::Type::Text: report.Text(v.text); break;
      case CallValue::Type::Other: report.Text("?"); break;
    }
  }
  report.EndLine();
}

}  // namespace relayhub
