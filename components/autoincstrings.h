// tAutoIncrementStringList: a string list that grows to take a text stored at or beyond its end, as the static
// text's lines do when a caller writes line 5 of an empty text.
#pragma once

#include "platform/classes/stringlist.h"

namespace components {

class tAutoIncrementStringList : public classes::TStringList {
  ORB_CLASS(tAutoIncrementStringList, classes::TStringList)

 public:
  tAutoIncrementStringList() = default;

  // Appends empty texts until `index` exists, then stores the text there; the whole store is one change for
  // OnChange. A negative index raises EStringListError as in the base.
  void Put(int index, const rtl::AnsiString& text) override;
};

}  // namespace components
