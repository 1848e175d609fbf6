// The arguments of one report kind (the call's arguments 1..n; argument 0 is the kind) with checked access.
// Every failed check raises CallError naming the kind, the argument's place in the call and what was expected.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "tools/relayhub/callvalue.h"
#include "tools/relayhub/reporttext.h"

namespace relayhub {

class ReportArguments {
 public:
  // `kindName` must outlive the object (the kinds' names are constants).
  ReportArguments(std::string_view kindName, std::span<const CallValue> values) : kind_(kindName), values_(values) {}

  std::string KindName() const { return std::string(kind_); }
  // Raises unless exactly these arguments were given; the names describe them ("cash date id").
  void Expect(std::initializer_list<const char*> names) const;
  // index counts the kind's own arguments from 0; messages give the place in the call (index + 1).
  int64_t Integer(size_t index, const char* name) const;
  // A text of 1 to maxLength characters.
  std::string Text(size_t index, const char* name, size_t maxLength) const;
  // The first line of the report: the kind's name, then the arguments as given ("?" for a value that is neither
  // an integer nor a text).
  void WriteTitle(ReportWriter& report) const;

 private:
  std::string_view kind_;
  std::span<const CallValue> values_;
};

}  // namespace relayhub
