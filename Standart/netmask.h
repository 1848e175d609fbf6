// Property selection masks: a select string tells the object stream writer which properties to write. "*" selects
// everything and needs no mask (null); an empty text gives an empty mask, which selects nothing.
//
// A select string is upper-cased, read as tokens of the platform's text parser (blanks dropped, quoted strings
// giving their content) and split into elements at commas outside parentheses and braces:
//   N           property N with everything inside its value
//   N.rest      property N, and inside its value the element rest (any form)
//   N.(list)    property N, and inside its value the elements of list
//   {list}      inside a collection, the elements of list select the items' properties
//   ITEMS.rest, ITEMS.(list)   the same for the items, when no brace element is present
// A "!" as the first token makes the mask excluding: its entries name what is left out. The "!" stays part of the
// first element's text ("!A,B" gives the entries !A and B, "!,A,B" gives !, A and B).
//
// Malformed entries raise error 336 "Illegal select string %s" when a sub-mask is derived from them (that is,
// when the writer reaches the property concerned); an unterminated quoted string raises EParserError at once.
#pragma once

#include <memory>
#include <string_view>

#include "Standart/comparelist.h"

namespace standart {

// A sorted, case-insensitive (a-z) list of upper-cased entries, each present once.
class tMask : public tCompareListInsensitive {
  ORB_CLASS(tMask, tCompareListInsensitive)

 public:
  tMask();

  bool Excluding = false;
};

using MaskPtr = std::unique_ptr<tMask>;

// Null for exactly "*", an empty mask for an empty text, otherwise a mask filled by ParseSelect.
MaskPtr MaskOfSelect(std::string_view select);
// Adds the elements of the text to the mask; a "!" as the first token sets Excluding.
void ParseSelect(tMask& mask, std::string_view text);
// Whether the upper-cased property name is selected: always without a mask; otherwise a hit is an entry equal to
// the name or beginning with the name and a dot, and the answer is the hit, or its opposite for an excluding mask.
bool IsSelected(const tMask* mask, std::string_view upperName);
// The mask for the value of the object-valued property of that upper-cased name: null (everything) without a mask
// or when an entry names the property alone.
MaskPtr SubMask(const tMask* mask, std::string_view upperName);
// The mask for the items of a collection: from the first brace entry, else from the ITEMS entries.
MaskPtr ItemMask(const tMask* mask);

}  // namespace standart
