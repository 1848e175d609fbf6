// Sorted string lists whose order and lookup follow a comparison that a subclass can replace: TCompareList
// compares bytes, tCompareListInsensitive ignores the case of the letters a to z only (no locale). Adding to a
// sorted list finds the place with the list's own Find, so the duplicates rule works with its comparison.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/classes/stringlist.h"

namespace standart {

using classes::TStringList;

class TCompareList : public TStringList {
  ORB_CLASS(TCompareList, TStringList)

 public:
  // Binary search by CompareStrings; see TStringList::Find for the index answered.
  bool Find(std::string_view text, int& index) const override;
  // CustomSort by CompareStrings of the two entries' texts.
  void Sort() override;
  // Negative when s1 sorts before s2, 0 when equal, positive after: at the first differing byte the difference
  // of the two bytes (unsigned); when one text is a prefix of the other, the difference of the lengths.
  virtual int32_t CompareStrings(std::string_view s1, std::string_view s2) const;
};

class tCompareListInsensitive : public TCompareList {
  ORB_CLASS(tCompareListInsensitive, TCompareList)

 public:
  // As TCompareList after mapping a-z to A-Z in both texts.
  int32_t CompareStrings(std::string_view s1, std::string_view s2) const override;
};

}  // namespace standart
