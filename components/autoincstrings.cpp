/*
 * Padding and store share one update bracket, which is closed before an exception from either goes
 * on.
 */
#include "components/autoincstrings.h"

namespace components {

void tAutoIncrementStringList::Put(int index, const rtl::AnsiString& text) {
  BeginUpdate();
  try {
    while (index >= Count()) Add(rtl::AnsiString());
    TStringList::Put(index, text);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

}  // namespace components
