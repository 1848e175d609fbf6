#include "Standart/netmask.h"

#include <string>

#include "Standart/comprwerror.h"
#include "platform/classes/parser.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/strutils.h"

namespace standart {

using classes::TParser;

tMask::tMask() { SetSorted(true); }

namespace {

bool BeginsWith(std::string_view entry, std::string_view name) {
  return entry.size() >= name.size() && entry.compare(0, name.size(), name) == 0;
}

// How an N.(list) entry contributes to the derived mask: as a select string of its own (its mask's entries are
// taken over), or, for the items of a collection, parsed straight into the derived mask.
enum class ListForm : uint8_t { SubSelect, Items };

// The mask derived for `name` from the entries that begin with it; null: everything inside the value.
MaskPtr Derive(const tMask& mask, std::string_view name, ListForm form) {
  auto result = std::make_unique<tMask>();
  result->Excluding = mask.Excluding;
  int index = 0;
  mask.Find(name, index);
  for (; index < mask.Count(); ++index) {
    const std::string_view entry = mask.Get(index).View();
    if (!BeginsWith(entry, name)) break;
    if (entry.size() == name.size()) return nullptr;  // the property alone: everything inside it
    if (entry[name.size()] != '.') continue;          // another property with a longer name
    const std::string_view rest = entry.substr(name.size() + 1);
    if (rest.empty()) CompRWError(kIllegalSelectString, {entry});
    if (rest.front() == '(') {
      if (rest.back() != ')') CompRWError(kIllegalSelectString, {entry});
      const std::string_view list = rest.substr(1, rest.size() - 2);
      if (form == ListForm::Items) {
        ParseSelect(*result, list);
        continue;
      }
      MaskPtr inner = MaskOfSelect(list);
      // N.(*): the whole value, as N alone.
      if (!inner) return nullptr;
      for (int i = 0; i < inner->Count(); ++i) result->Add(inner->Get(i));
    } else {
      result->Add(rtl::Trim(rest));
    }
  }
  return result;
}

}  // namespace

MaskPtr MaskOfSelect(std::string_view select) {
  if (select == "*") return nullptr;
  auto mask = std::make_unique<tMask>();
  if (!select.empty()) ParseSelect(*mask, select);
  return mask;
}

void ParseSelect(tMask& mask, std::string_view text) {
  const rtl::AnsiString upper = rtl::UpperCase(text);
  TParser parser(upper.View());
  if (parser.Token() == '!') mask.Excluding = true;
  std::string element;
  int parentheses = 0, braces = 0;
  for (char token = parser.Token(); token != TParser::toEOF; token = parser.NextToken()) {
    if (token == ',' && parentheses == 0 && braces == 0) {
      mask.Add(rtl::Trim(element));
      element.clear();
      continue;
    }
    element += parser.TokenString();
    if (token == '(') ++parentheses;
    if (token == ')') --parentheses;
    if (token == '{') ++braces;
    if (token == '}') --braces;
  }
  mask.Add(rtl::Trim(element));
}

bool IsSelected(const tMask* mask, std::string_view upperName) {
  if (!mask) return true;
  bool hit = false;
  int index = 0;
  mask->Find(upperName, index);
  for (; index < mask->Count(); ++index) {
    const std::string_view entry = mask->Get(index).View();
    if (!BeginsWith(entry, upperName)) break;
    if (entry.size() == upperName.size() || entry[upperName.size()] == '.') {
      hit = true;
      break;
    }
  }
  return hit != mask->Excluding;
}

MaskPtr SubMask(const tMask* mask, std::string_view upperName) {
  if (!mask) return nullptr;
  return Derive(*mask, upperName, ListForm::SubSelect);
}

MaskPtr ItemMask(const tMask* mask) {
  if (!mask) return nullptr;
  int index = 0;
  mask->Find("{", index);
  if (index < mask->Count()) {
    const std::string_view entry = mask->Get(index).View();
    if (!entry.empty() && entry.front() == '{') {
      if (entry.back() != '}') CompRWError(kIllegalSelectString, {entry});
      auto items = std::make_unique<tMask>();
      ParseSelect(*items, entry.substr(1, entry.size() - 2));
      return items;
    }
  }
  return Derive(*mask, "ITEMS", ListForm::Items);
}

}  // namespace standart
