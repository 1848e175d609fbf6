// Sorted string lists with comparisons of their own: TCompareList compares bytes, tCompareListInsensitive ignores
// the case of the letters a to z only (no locale). The string list sorts, finds and applies its duplicates rule by
// the comparison (TStringList::CompareStrings).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/classes/stringlist.h"

namespace standart {

using classes::TStringList;

class TCompareList : public TStringList {
  ORB_CLASS(TCompareList, TStringList)

 public:
  // Negative when s1 sorts before s2, 0 when equal, positive after: at the first differing byte the difference
  // of the two bytes (unsigned); when one text is a prefix of the other, the difference of the lengths.
  int CompareStrings(std::string_view s1, std::string_view s2) const override;
};

class tCompareListInsensitive : public TCompareList {
  ORB_CLASS(tCompareListInsensitive, TCompareList)

 public:
  // As TCompareList after mapping a-z to A-Z in both texts.
  int CompareStrings(std::string_view s1, std::string_view s2) const override;
};

}  // namespace standart
